// SPDX-License-Identifier: MIT
// The last frame kept for the pause screen: read back from the window before it is presented,
// drawn again under the pause notice on every paused frame.
#pragma once

#include <SDL2/SDL.h>

#include "platform/sdl/sdl_owned.h"

class HeldFrame {
public:
    // Keeps what the back buffer shows now; does nothing while a render target is bound.
    void Capture(SDL_Renderer* renderer);
    // Draws it over the whole picture (nothing when there is none).
    void Draw(SDL_Renderer* renderer);
    void Drop() { texture_.reset(); }

private:
    TexturePtr texture_;
};
