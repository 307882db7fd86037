// SPDX-License-Identifier: MIT
// SDL's headless drivers for the kit's tests: dummy video with the software renderer, dummy
// audio. A driver the caller chose in the environment is kept.
#pragma once

#include <cstdlib>

inline bool ChooseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}
