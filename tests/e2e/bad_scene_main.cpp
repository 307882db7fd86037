// SPDX-License-Identifier: MIT
// The real game whose scene becomes impossible once it runs: the frame loop must end in the
// error box and the exit code -1. The scene is spoilt from inside PumpMessages, on the game's
// own thread, when the key B (which the game does not use) goes down.
#include <SDL2/SDL.h>

#include "app/entry.h"
#include "app/scene.h"

namespace {
int SDLCALL SpoilScene(void*, SDL_Event* e) {
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode == SDL_SCANCODE_B)
        g_scene = static_cast<Scene>(7);
    return 0;
}
}  // namespace

int main() {
    // The kit's own SDL_Init only adds to this; its SDL_Quit at the end takes both down.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 2;
    SDL_AddEventWatch(SpoilScene, nullptr);
    return RunEntry();
}
