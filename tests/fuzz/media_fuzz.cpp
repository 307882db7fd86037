// SPDX-License-Identifier: MIT
// The checks the assets folder's pictures and sounds pass before a decoder sees them, and the
// decoders behind them with the game's caps: whatever passes a check must decode without harm
// (no endless loop, no reservation beyond the caps, no exception).
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/assets/media_check.h"
#include "platform/sdl_audio/sdl_chunk_decoder.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string why;
    if (media::CheckPng(data, size, &why)) {
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (SDL_Surface* s = IMG_Load_RW(rw, 1)) {
            Check(s->w > 0 && s->h > 0 && static_cast<uint32_t>(s->w) <= media::kMaxPictureSide &&
                  static_cast<uint32_t>(s->h) <= media::kMaxPictureSide);
            SDL_FreeSurface(s);
        }
    } else {
        Check(!why.empty());
    }
    if (media::CheckWav(data, size)) {
        SDL_AudioSpec format;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length)) SDL_FreeWAV(buffer);
    }
    if (media::CheckOgg(data, size)) {
        PcmFormat device;
        device.rate = 44100;
        device.format = AUDIO_S16SYS;
        device.channels = 2;
        if (auto decoder = ChunkDecoder::Open(AssetBytes(data, data + size), device)) {
            decoder->Decode();
            decoder->TakeSamples();
        }
    }
    return 0;
}
