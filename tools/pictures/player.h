// SPDX-License-Identifier: MIT
// The hunter, the one creature that is drawn.
#pragma once

#include "canvas.h"

namespace pictures {

// The four directions side by side, cells of 100 x 100 with the feet at (55, 75).
Surface PlayerStrip();
// One pose drawn with its feet at the origin of cr's current user space.
void DrawHunter(cairo_t* cr, int direction);

}  // namespace pictures
