// SPDX-License-Identifier: MIT
// SDL's headless drivers for the kit's tests (dummy video with the software renderer, dummy
// audio; a driver the caller chose in the environment is kept), and the kit as they start it.
#pragma once

#include <cstdlib>

#include "platform/kit.h"

inline bool ChooseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}

// The SDL kit as these tests start it: 800 x 600, no log, unpaced; the caller names the assets
// and calls KitInit.
inline void PrepareSdlKit() {
    ChooseKitBackend(KitBackend::sdl);
    SetLogOutput(false);
    SetScreenMode(800, 600, 32, 60);
    SetFramePacing(false);
}
