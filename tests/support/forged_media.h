// SPDX-License-Identifier: MIT
// Sounds that pass every structure check but claim what a decoder must not be asked to make:
// made in memory by the tests, the fuzz seeds and the hostile-folder script, never committed.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace forged {

using Bytes = std::vector<unsigned char>;

inline void PutLe32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void PutLe16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Where each Ogg page begins.
inline std::vector<std::size_t> OggPages(const Bytes& b) {
    std::vector<std::size_t> pages;
    for (std::size_t pos = 0; pos + 27 <= b.size() && std::memcmp(&b[pos], "OggS", 4) == 0;) {
        pages.push_back(pos);
        const unsigned segments = b[pos + 26];
        if (pos + 27 + segments > b.size()) break;
        std::size_t body = 0;
        for (unsigned i = 0; i < segments; ++i) body += b[pos + 27 + i];
        pos += 27 + segments + body;
    }
    return pages;
}

// Makes every page's CRC right again, as a forger would after changing its bytes.
inline void ResealOgg(Bytes& b) {
    const std::vector<std::size_t> pages = OggPages(b);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::size_t at = pages[i];
        const std::size_t end = i + 1 < pages.size() ? pages[i + 1] : b.size();
        ogg_page page;
        page.header = b.data() + at;
        page.header_len = 27 + b[at + 26];
        if (at + static_cast<std::size_t>(page.header_len) > end) return;
        page.body = b.data() + at + page.header_len;
        page.body_len = static_cast<long>(end - at) - page.header_len;
        ogg_page_checksum_set(&page);
    }
}

// The Vorbis identification header's sample rate and channels set, the pages resealed.
inline Bytes OggClaiming(Bytes ogg, uint32_t rate, int channels = -1) {
    const std::size_t id = 27 + std::size_t{ogg[26]};  // the first page holds it alone
    PutLe32(ogg, id + 12, rate);
    if (channels >= 0) ogg[id + 11] = static_cast<unsigned char>(channels);
    ResealOgg(ogg);
    return ogg;
}

// The last page's granule position set to `frames`, resealed.
inline Bytes OggLasting(Bytes ogg, uint64_t frames) {
    const std::size_t last = OggPages(ogg).back();
    for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<unsigned char>(frames >> (8 * i));
    ResealOgg(ogg);
    return ogg;
}

// A PCM WAV of silence that says what it is truthfully.
inline Bytes Wav(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
    const uint32_t align = channels * (bits / 8u), data = frames * align;
    Bytes b(44 + data, bits == 8 ? 0x80 : 0);
    std::memcpy(&b[0], "RIFF", 4);
    PutLe32(b, 4, 36 + data);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    PutLe32(b, 16, 16);
    PutLe16(b, 20, 1);
    PutLe16(b, 22, channels);
    PutLe32(b, 24, rate);
    PutLe32(b, 28, rate * align);
    PutLe16(b, 32, static_cast<uint16_t>(align));
    PutLe16(b, 34, bits);
    std::memcpy(&b[36], "data", 4);
    PutLe32(b, 40, data);
    return b;
}

// `frames` MPEG 2.5 layer III frames, mono 8 kHz at 8 kbit/s (72 bytes, 576 samples each):
// the cheapest frames there are, so a small file claims a long sound.
inline Bytes Mp3(std::size_t frames) {
    Bytes b;
    for (std::size_t i = 0; i < frames; ++i) {
        const unsigned char header[4] = {0xff, 0xe2, 0x18, 0xc0};
        b.insert(b.end(), header, header + 4);
        b.resize(b.size() + 68, 0);
    }
    return b;
}

}  // namespace forged
