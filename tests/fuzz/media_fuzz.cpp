// SPDX-License-Identifier: MIT
// The checks the assets folder's pictures and sounds pass before a decoder sees them, and the
// decoders the game puts behind them: whatever passes must decode without harm (no endless
// loop, no exception) and to no more than its headers allowed. Ogg pages and PNG chunks are
// resealed first, so that mutations reach the headers and the decoders rather than dying on a
// checksum.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/assets/media_check.h"
#include "platform/sdl_audio/sdl_chunk_decoder.h"
#include "support/forged_media.h"

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceFrameBytes = 4;  // 16-bit stereo

void Check(bool ok) {
    if (!ok) std::abort();
}

uint32_t Be32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void ResealPng(std::vector<unsigned char>& b) {
    for (std::size_t pos = 8; b.size() >= 12 && pos <= b.size() - 12;) {
        const uint32_t length = Be32(&b[pos]);
        if (length > b.size() - pos - 12) return;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &b[pos + 4], length + 4));
        for (int i = 0; i < 4; ++i)
            b[pos + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        pos += 12 + length;
    }
}

// What a sound of `seconds` may take at the device, a second's slack for the decoders' edges.
std::size_t DeviceBytes(double seconds) {
    return static_cast<std::size_t>((seconds + 1) * kDeviceRate) * kDeviceFrameBytes;
}

void Picture(const std::vector<unsigned char>& b) {
    std::string why;
    if (!media::CheckPicture(b.data(), b.size(), &why)) {
        Check(!why.empty());
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
    if (SDL_Surface* s = IMG_Load_RW(rw, 1)) {
        Check(s->w > 0 && s->h > 0 && static_cast<uint32_t>(s->w) <= media::kMaxPictureSide &&
              static_cast<uint32_t>(s->h) <= media::kMaxPictureSide);
        SDL_FreeSurface(s);
    }
}

// As the game loads a sound whole: Ogg Vorbis through its own decoder, WAV and MP3 through
// SDL_mixer, all converted to the device's format.
void Sound(const std::vector<unsigned char>& b) {
    std::string why;
    media::SoundShape shape;
    if (!media::CheckSound(b.data(), b.size(), &why, media::kMaxWholeSeconds, &shape)) {
        Check(!why.empty());
        return;
    }
    Check(shape.rate >= media::kMinSampleRate && shape.rate <= media::kMaxSampleRate);
    Check(shape.channels >= 1 && shape.channels <= media::kMaxSoundChannels);
    Check(shape.seconds <= media::kMaxWholeSeconds);
    if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) {
        PcmFormat device;
        device.rate = kDeviceRate;
        device.format = AUDIO_S16SYS;
        device.channels = 2;
        // The granule positions may lie: the decoder holds to the slot's length itself.
        if (auto decoder = ChunkDecoder::Open(b, device, media::kMaxWholeSeconds)) {
            decoder->Decode();
            Check(decoder->TakeSamples().size() <= DeviceBytes(media::kMaxWholeSeconds + 1));
        }
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1)) {
        Check(chunk->alen <= DeviceBytes(shape.seconds));
        Mix_FreeChunk(chunk);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Check(SDL_Init(SDL_INIT_AUDIO) == 0);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    Check(Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, 2, 512) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<unsigned char> b(data, data + size);
    forged::ResealOgg(b);
    ResealPng(b);
    Picture(b);
    Sound(b);
    return 0;
}
