// SPDX-License-Identifier: MIT
#include "platform/assets/media_check.h"

#include <ogg/ogg.h>
#include <zlib.h>

#include <cstring>
#include <map>

namespace media {
namespace {

// Walks the raw bytes of a picture or sound from front to back and refuses it at the first length,
// checksum or header field that doesn't hold, without decoding pixels or samples. CheckPicture and
// CheckSound are the entry points that go by signature. The sound checks fill a SoundShape from
// the headers, and CheckSound then holds that shape against the rate, channel and length limits; a
// format check called directly doesn't apply them. The checks share no state between calls.
uint32_t Be32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Returns false so that a check can refuse and give its reason in one statement; the reason is
// dropped when the caller passed no string.
bool No(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

bool Within(const SoundShape& shape, double max_seconds, std::string* why) {
    if (shape.rate < kMinSampleRate || shape.rate > kMaxSampleRate)
        return No(why, "sample rate outside 8000-192000 Hz");
    if (shape.channels < 1 || shape.channels > kMaxSoundChannels)
        return No(why, "channels outside 1-2");
    if (shape.seconds > max_seconds) return No(why, "longer than its slot allows");
    return true;
}

// One Vorbis stream of an Ogg file: what its identification header says, and how far its
// granule positions reach.
struct OggStream {
    uint32_t rate = 0;
    uint32_t channels = 0;
    int64_t last_granule = 0;
};

// A page as libogg hands it over: a stream's first page carries its identification header
// alone; every later page belongs to a stream begun before.
bool TakeOggPage(ogg_page& page, std::map<int, OggStream>& streams, std::string* why) {
    const int serial = ogg_page_serialno(&page);
    if (ogg_page_bos(&page)) {
        const unsigned char* id = page.body;
        if (streams.count(serial)) return No(why, "an Ogg stream begins twice");
        // The length test comes first because the later ones read from the body. Byte 0 is the
        // packet type, bytes 7 to 10 the version, byte 11 the channels and bytes 12 to 15 the
        // rate.
        if (page.body_len < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 ||
            Le32(id + 7) != 0)
            return No(why, "not Ogg Vorbis");
        streams[serial] = {Le32(id + 12), id[11], 0};
        return true;
    }
    auto it = streams.find(serial);
    if (it == streams.end()) return No(why, "an Ogg page of no stream");
    const ogg_int64_t granule = ogg_page_granulepos(&page);
    // -1 marks a page on which no packet ends; the maximum below then leaves last_granule as it
    // was, since that starts at 0.
    if (granule < -1) return No(why, "a negative granule position");
    it->second.last_granule = std::max<int64_t>(it->second.last_granule, granule);
    return true;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

bool CheckPng(const unsigned char* data, std::size_t size, std::string* why) {
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, 8) != 0)
        return No(why, "not a PNG");
    std::size_t pos = 8;
    bool first = true;
    while (true) {
        // 12 bytes are the length, type and CRC of a chunk with no data. pos never passes size, so
        // the subtraction can't wrap.
        if (size - pos < 12) return No(why, "chunk cut short");
        const uint32_t length = Be32(data + pos);
        if (length > 0x7fffffffu || length > size - pos - 12)
            return No(why, "chunk length beyond the file");
        const unsigned char* type = data + pos + 4;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return No(why, "bad chunk type");
        // The CRC covers the type and the data but not the length field, hence length + 4 bytes
        // from type.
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
        // Success comes only here; bytes after IEND are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
}

bool CheckOgg(const unsigned char* data, std::size_t size, std::string* why, SoundShape* shape) {
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return No(why, "not an Ogg stream");
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool ok = true;
    int pages = 0;
    std::size_t fed = 0;
    std::map<int, OggStream> streams;
    // Pages are drawn out until libogg needs more data (n is 0), then at most 64 KB more is fed
    // in. The loop is left by break or through ok, not by return, so that ogg_sync_clear below
    // runs on failure too.
    while (ok) {
        ogg_page page;
        const long n = ogg_sync_pageseek(&sync, &page);
        if (n > 0) {
            ++pages;
            ok = TakeOggPage(page, streams, why);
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
    if (!ok) return false;
    // Chained streams play one after the other: their lengths add up, and one rate or channel
    // count out of bounds is enough to refuse the file.
    SoundShape worst;
    bool rate_out = false, channels_out = false;
    for (const auto& [serial, stream] : streams) {
        // Once a value is out of bounds it is kept: rates of 44100, 1000 and 48000 leave 1000,
        // which Within then refuses. With every rate in bounds, the last stream in serial order
        // sets it.
        if (!rate_out) worst.rate = stream.rate;
        rate_out = worst.rate < kMinSampleRate || worst.rate > kMaxSampleRate;
        if (!channels_out) worst.channels = stream.channels;
        channels_out = worst.channels < 1 || worst.channels > kMaxSoundChannels;
        // A rate of 0 would divide by zero; the stream's length doesn't matter then, as CheckSound
        // refuses the file for its rate.
        if (stream.rate > 0)
            worst.seconds += static_cast<double>(stream.last_granule) / stream.rate;
    }
    if (shape) *shape = worst;
    return true;
}

bool CheckWav(const unsigned char* data, std::size_t size, std::string* why, SoundShape* shape) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return No(why, "not a WAV file");
    if (Le32(data + 4) > size - 8) return No(why, "RIFF size beyond the file");
    std::size_t pos = 12;
    bool format = false;
    SoundShape found;
    uint32_t frame_bytes = 1;
    while (size - pos >= 8) {
        const unsigned char* id = data + pos;
        const uint32_t length = Le32(data + pos + 4);
        if (length > size - pos - 8) return No(why, "chunk beyond the file");
        const unsigned char* body = data + pos + 8;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16) return No(why, "fmt chunk too short");
            const uint16_t tag = Le16(body), channels = Le16(body + 2);
            const uint32_t rate = Le32(body + 4);
            // The sizes are tied together: 16-bit stereo needs an align of 2 * (16 / 8) = 4. This
            // also keeps align above 0, which the division by frame_bytes relies on.
            const uint16_t align = Le16(body + 12), bits = Le16(body + 14);
            // PCM, IEEE float or the extensible header; the sizes must agree.
            if ((tag != 1 && tag != 3 && tag != 0xfffe) || channels == 0 || channels > 8 ||
                rate == 0 || rate > 384000 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                align != channels * (bits / 8))
                return No(why, "unsupported or inconsistent format");
            format = true;
            found.rate = rate;
            found.channels = channels;
            frame_bytes = align;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The length in seconds needs the rate and frame size from fmt; without them
            // found.rate would still be 0.
            if (!format) return No(why, "data before fmt");
            // Whole frames only: 176,403 bytes at 4 bytes a frame are 44,100 frames, one second at
            // 44,100 Hz, and the 3 spare bytes are dropped.
            found.seconds = static_cast<double>(length / frame_bytes) / found.rate;
            if (shape) *shape = found;
            return true;
        }
        // Chunks are padded to an even length, so one of 5 bytes takes 8 + 5 + 1 = 14. When the
        // last chunk's pad byte is absent, pos ends one past size, and the next line keeps size -
        // pos from wrapping.
        pos += 8 + length + (length & 1);
        if (pos > size) break;
    }
    return No(why, "no data chunk");
}

namespace {

// An MPEG audio layer III frame header: its rate, channels, length in bytes and samples.
struct Mp3Frame {
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t bytes = 0;
    uint32_t samples = 0;
};

// The caller must supply four readable bytes; frame is written only once the header has been
// accepted.
bool ReadMp3Frame(const unsigned char* h, Mp3Frame& frame) {
    static constexpr uint32_t kMpeg1Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                                112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr uint32_t kMpeg2Kbps[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                                64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr uint32_t kRates[3] = {44100, 48000, 32000};
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return false;
    const unsigned version = (h[1] >> 3) & 3;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const unsigned layer = (h[1] >> 1) & 3;    // 1: layer III
    const unsigned bitrate = h[2] >> 4, rate = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rate == 3) return false;
    const bool mpeg1 = version == 3;
    // MPEG 2 halves and MPEG 2.5 quarters the MPEG 1 rates: 44100 becomes 22050 or 11025.
    frame.rate = kRates[rate] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    frame.channels = (h[3] >> 6) == 3 ? 1 : 2;
    const uint32_t kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrate];
    // 128 kbps at 44,100 Hz in MPEG 1 gives 144000 * 128 / 44100 = 417 bytes, or 418 with padding.
    // The smallest possible result is 24, so CheckMp3 moves forward with each frame.
    frame.bytes = (mpeg1 ? 144000 : 72000) * kbps / frame.rate + padding;
    frame.samples = mpeg1 ? 1152 : 576;
    return true;
}

}  // namespace

bool CheckMp3(const unsigned char* data, std::size_t size, std::string* why, SoundShape* shape) {
    std::size_t pos = 0;
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
        const unsigned char* s = data + 6;  // four bytes of seven bits each
        if ((s[0] | s[1] | s[2] | s[3]) & 0x80) return No(why, "damaged ID3 tag");
        // With the bytes 0, 0, 2, 1 the tag holds 2 * 128 + 1 = 257 bytes, so the first frame is
        // looked for at 10 + 257 = 267.
        pos = 10 + (std::size_t{s[0]} << 21 | std::size_t{s[1]} << 14 | std::size_t{s[2]} << 7 |
                    std::size_t{s[3]});
        if (data[5] & 0x10) pos += 10;  // a footer
        if (pos > size) return No(why, "ID3 tag beyond the file");
    }
    Mp3Frame first;
    uint64_t samples = 0;
    while (pos < size) {
        // Only a tag that fills exactly the last 128 bytes ends the walk; "TAG" anywhere else is
        // refused as a bad frame.
        if (size - pos == 128 && std::memcmp(data + pos, "TAG", 3) == 0) break;
        Mp3Frame frame;
        if (size - pos < 4 || !ReadMp3Frame(data + pos, frame))
            return No(why, "not an MP3 frame where one should start");
        if (frame.bytes > size - pos) return No(why, "MP3 frame cut short");
        if (samples == 0)
            first = frame;
        else if (frame.rate != first.rate || frame.channels != first.channels)
            return No(why, "MP3 frames of different formats");
        samples += frame.samples;
        pos += frame.bytes;
    }
    if (samples == 0) return No(why, "no MP3 frame");
    if (shape) *shape = {first.rate, first.channels, static_cast<double>(samples) / first.rate};
    return true;
}

bool CheckPicture(const unsigned char* data, std::size_t size, std::string* why) {
    return CheckPng(data, size, why);
}

bool CheckSound(const unsigned char* data, std::size_t size, std::string* why, double max_seconds,
                SoundShape* shape) {
    // A local shape, so that the caller's changes only after both the format check and the limits
    // have passed.
    SoundShape found;
    bool ok = false;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        ok = CheckOgg(data, size, why, &found);
    else if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
        ok = CheckWav(data, size, why, &found);
    else if (size >= 3 &&
             (std::memcmp(data, "ID3", 3) == 0 || (data[0] == 0xff && (data[1] & 0xe0) == 0xe0)))
        ok = CheckMp3(data, size, why, &found);
    else
        return No(why, "not an Ogg, WAV or MP3 sound");
    if (!ok || !Within(found, max_seconds, why)) return false;
    if (shape) *shape = found;
    return true;
}

}  // namespace media
