// SPDX-License-Identifier: MIT
// SDL's objects held by std::unique_ptr with SDL's own destroy functions: whoever holds one owns
// it, a copy cannot be made by mistake, and it is freed once on every path.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <memory>

struct SdlDestroy {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDestroy>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDestroy>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDestroy>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDestroy>;
using GameControllerPtr = std::unique_ptr<SDL_GameController, SdlDestroy>;
using AudioStreamPtr = std::unique_ptr<SDL_AudioStream, SdlDestroy>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, SdlDestroy>;
using MusicPtr = std::unique_ptr<Mix_Music, SdlDestroy>;
