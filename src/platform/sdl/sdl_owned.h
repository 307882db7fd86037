// SPDX-License-Identifier: MIT
// SDL's objects held by std::unique_ptr with SDL's own destroy functions: whoever holds one owns
// it, a copy cannot be made by mistake, and it is freed once on every path.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <memory>

struct SdlDestroy {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDestroy>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDestroy>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDestroy>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDestroy>;
