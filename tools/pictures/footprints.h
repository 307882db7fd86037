// SPDX-License-Identifier: MIT
// The seven kinds of print, as dents in the snow lit from the upper left.
#pragma once

#include "canvas.h"

namespace pictures {

// In the order of the game's footprint kinds: 0 player, 1 chicken, ... 6 wolf.
enum class Track { player, chicken, rabbit, mouse, deer, snake, wolf };
constexpr int kTrackCount = 7;
const char* TrackName(Track t);  // "player", "chicken", ...: the file name in image/footprint/

// One print walking in `direction` (0 up, 1 left, 2 down, 3 right), `size` pixels square
// (50 in the game; 100 or 200 for the screens), on a transparent ground.
Image FootprintImage(Track t, int direction, int size = 50);
// The print's outline walking up, filled with the current source, in a 50 x 50 box at cr's
// origin: a flat mark for icons.
void DrawPrintShape(cairo_t* cr, Track t);
// The four directions side by side: the game's 200 x 50 strip.
Surface FootprintStrip(Track t);

}  // namespace pictures
