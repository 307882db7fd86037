// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_hold.h"

#include <algorithm>
#include <cmath>
#include <vector>

void HeldFrame::Capture(SDL_Renderer* renderer) {
    Drop();
    if (!renderer || SDL_GetRenderTarget(renderer) != nullptr) return;
    // The picture's place in the window, in the window's own pixels (letterboxed, scaled).
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0)
        return;
    SDL_Rect view;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(renderer, &view);
    SDL_RenderGetScale(renderer, &sx, &sy);
    const int w = std::clamp(static_cast<int>(std::lround(view.w * sx)), 1, out_w);
    const int h = std::clamp(static_cast<int>(std::lround(view.h * sy)), 1, out_h);
    // Read into a buffer as wide as the window: SDL reads the whole viewport.
    std::vector<Uint32> pixels(static_cast<size_t>(out_w) * static_cast<size_t>(out_h));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             out_w * 4) != 0)
        return;
    texture_.reset(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
    if (!texture_) return;
    SDL_UpdateTexture(texture_.get(), nullptr, pixels.data(), out_w * 4);
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
}

void HeldFrame::Draw(SDL_Renderer* renderer) {
    if (!texture_ || !renderer) return;
    SDL_RenderCopy(renderer, texture_.get(), nullptr, nullptr);
}
