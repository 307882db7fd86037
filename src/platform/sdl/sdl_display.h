// SPDX-License-Identifier: MIT
// A window game with no window is an invisible game: when SDL finds no display (it would fall
// back on its offscreen driver) or no window can be made, the kit says so and its start fails
// with kExitNoDisplay, which the program ends with.
#pragma once

#include <string>

// Whether SDL runs on a driver that shows nothing although nobody asked for it by
// SDL_VIDEODRIVER. Call after SDL_Init.
bool OnUnaskedInvisibleDriver();

// Tells (a notice) that there is no display and how to run the game; gives kExitNoDisplay.
int NoDisplay(const std::string& why);
