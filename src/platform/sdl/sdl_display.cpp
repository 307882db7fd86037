// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_display.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kit.h"

bool OnUnaskedInvisibleDriver() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void ExitNoDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "frostmere: no display to show the game on (%s).\n"
                 "Run it on a desktop (or set DISPLAY, e.g. under xvfb-run), or without a window: "
                 "frostmere --headless\n",
                 why.c_str());
    SDL_Quit();
    std::exit(kExitNoDisplay);
}
