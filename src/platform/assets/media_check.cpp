// SPDX-License-Identifier: MIT
#include "platform/assets/media_check.h"

#include <ogg/ogg.h>
#include <zlib.h>

#include <cstring>

namespace media {
namespace {

uint32_t Be32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool No(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

bool CheckPng(const unsigned char* data, std::size_t size, std::string* why) {
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, 8) != 0)
        return No(why, "not a PNG");
    std::size_t pos = 8;
    bool first = true;
    while (true) {
        if (size - pos < 12) return No(why, "chunk cut short");
        const uint32_t length = Be32(data + pos);
        if (length > 0x7fffffffu || length > size - pos - 12)
            return No(why, "chunk length beyond the file");
        const unsigned char* type = data + pos + 4;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return No(why, "bad chunk type");
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, length + 4);
        if (crc != Be32(type + 4 + length)) return No(why, "chunk CRC mismatch");
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return No(why, "no IHDR first");
            const uint32_t width = Be32(type + 4), height = Be32(type + 8);
            if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide)
                return No(why, "picture too large");
            first = false;
        }
        pos += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
}

bool CheckOgg(const unsigned char* data, std::size_t size, std::string* why) {
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return No(why, "not an Ogg stream");
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool ok = true;
    int pages = 0;
    std::size_t fed = 0;
    while (ok) {
        ogg_page page;
        const long n = ogg_sync_pageseek(&sync, &page);
        if (n > 0) {
            ++pages;
            continue;
        }
        // Negative: bytes skipped, a page that does not start where the last ended or whose
        // CRC is wrong.
        if (n < 0) {
            ok = No(why, "damaged Ogg page");
            break;
        }
        if (fed == size) break;
        const std::size_t chunk = std::min<std::size_t>(size - fed, 1 << 16);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(chunk));
        if (!buffer) {
            ok = No(why, "out of memory");
            break;
        }
        std::memcpy(buffer, data + fed, chunk);
        ogg_sync_wrote(&sync, static_cast<long>(chunk));
        fed += chunk;
    }
    // Bytes left over are a page cut short.
    if (ok && sync.fill != sync.returned) ok = No(why, "Ogg page cut short");
    if (ok && pages == 0) ok = No(why, "no Ogg page");
    ogg_sync_clear(&sync);
    return ok;
}

bool CheckWav(const unsigned char* data, std::size_t size, std::string* why) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return No(why, "not a WAV file");
    if (Le32(data + 4) > size - 8) return No(why, "RIFF size beyond the file");
    std::size_t pos = 12;
    bool format = false;
    while (size - pos >= 8) {
        const unsigned char* id = data + pos;
        const uint32_t length = Le32(data + pos + 4);
        if (length > size - pos - 8) return No(why, "chunk beyond the file");
        const unsigned char* body = data + pos + 8;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16) return No(why, "fmt chunk too short");
            const uint16_t tag = Le16(body), channels = Le16(body + 2);
            const uint32_t rate = Le32(body + 4);
            const uint16_t align = Le16(body + 12), bits = Le16(body + 14);
            // PCM, IEEE float or the extensible header; the sizes must agree.
            if ((tag != 1 && tag != 3 && tag != 0xfffe) || channels == 0 || channels > 8 ||
                rate == 0 || rate > 384000 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                align != channels * (bits / 8))
                return No(why, "unsupported or inconsistent format");
            format = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            return format ? true : No(why, "data before fmt");
        }
        pos += 8 + length + (length & 1);
        if (pos > size) break;
    }
    return No(why, "no data chunk");
}

bool CheckPicture(const unsigned char* data, std::size_t size, std::string* why) {
    return CheckPng(data, size, why);
}

bool CheckSound(const unsigned char* data, std::size_t size, std::string* why) {
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return CheckOgg(data, size, why);
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return CheckWav(data, size, why);
    return true;
}

}  // namespace media
