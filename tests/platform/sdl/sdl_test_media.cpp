// SPDX-License-Identifier: MIT
#include "sdl_test_media.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace media {

// Makes pictures and tones as encoded bytes in memory, their content set by a formula. Pictures
// pass through an SDL surface and SDL_image; the WAV is written field by field with little-endian
// helpers; the Ogg runs a sine through the Vorbis encoder and packs the packets into pages. A
// picture that cannot be saved, or encoder settings that are refused, give an empty result.
AssetBytes Png(int w, int h, const std::function<uint32_t(int x, int y)>& argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return {};
    for (int y = 0; y < h; ++y) {
        // pitch counts bytes and may exceed w * 4, so the row is found before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = argb(x, y);
    }
    // The memory stream cannot grow, so room is set aside first: 200 x 150 gets 154096 bytes.
    AssetBytes out(static_cast<size_t>(w) * h * 5 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    // The 0 leaves rw open, as its position gives the written length below.
    const bool ok = IMG_SavePNG_RW(s, rw, 0) == 0;
    out.resize(ok ? static_cast<size_t>(SDL_RWtell(rw)) : 0);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

AssetBytes SolidPng(int w, int h, uint32_t argb) {
    return Png(w, h, [argb](int, int) { return argb; });
}

namespace {
void Put32(AssetBytes& b, uint32_t v) {
    // Low byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(AssetBytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
constexpr int kRate = 44100;
}  // namespace

AssetBytes Wav(double seconds, double hz) {
    const auto frames = static_cast<uint32_t>(seconds * kRate);
    AssetBytes b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 36 of header plus the samples. Half a second
    // is 22050 frames, so 44136.
    Put32(b, 36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, kRate);
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(
                     12000 * std::sin(2 * std::numbers::pi * hz * i / kRate))));
    return b;
}

AssetBytes Ogg(double seconds, double hz, double amplitude, int rate, int channels) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) return {};
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);

    AssetBytes out;
    ogg_page page;
    // The page points into memory the stream reuses, so its bytes are copied at once.
    auto write_page = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &page) != 0) write_page();

    const long frames = static_cast<long>(seconds * rate);
    constexpr long kBlock = 1024;
    ogg_packet packet;
    for (long done = 0;;) {
        // For 22050 frames this gives 21 blocks of 1024, one of 546, then 0, which ends the
        // stream.
        const long n = std::min(kBlock, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                // Counting from done + i keeps the sine's phase unbroken across blocks.
                const float v = static_cast<float>(
                    amplitude * std::sin(2 * std::numbers::pi * hz * (done + i) / rate));
                for (int c = 0; c < channels; ++c) buffer[c][i] = v;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        }
        // The encoder holds samples back, so one write may yield no block or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) write_page();
            }
        }
        // Tested only after draining, so the blocks released by the end mark are still written.
        if (n <= 0) break;
    }
    while (ogg_stream_flush(&os, &page) != 0) write_page();
    ogg_stream_clear(&os);
    // The block and the encoder state go before vi, which they were set up from.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace media
