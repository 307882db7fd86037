// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_display.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/kit.h"
#include "platform/notice.h"

// Tells a real display from SDL's invisible fallback: such a driver counts only when
// SDL_VIDEODRIVER is unset or empty, so asking for one is accepted. NoDisplay turns a reason into
// a notice and an exit code.
bool OnUnaskedInvisibleDriver() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

int NoDisplay(const std::string& why) {
    Notice("no display to show the game on (" + why +
           ").\nRun it on a desktop (or set DISPLAY, e.g. under xvfb-run), or without a window: "
           "frostmere --headless");
    return kExitNoDisplay;
}
