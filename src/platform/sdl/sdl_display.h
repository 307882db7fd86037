// SPDX-License-Identifier: MIT
// A window game with no window is an invisible game: when SDL finds no display (it would fall
// back on its offscreen driver) or no window can be made, the program says so and ends.
#pragma once

#include <string>

// Whether SDL runs on a driver that shows nothing although nobody asked for it by
// SDL_VIDEODRIVER. Call after SDL_Init.
bool OnUnaskedInvisibleDriver();

// Tells on standard error that there is no display and how to run the game, then exits with
// kExitNoDisplay.
[[noreturn]] void ExitNoDisplay(const std::string& why);
