// SPDX-License-Identifier: MIT
// Little pictures of the animals for the frame, the rules and the result screen. The game
// itself never draws them: on the field they are only their footprints.
#pragma once

#include <cairo.h>

namespace pictures {

enum class Beast { chicken, rabbit, mouse, deer, snake, wolf };
// Side view facing right, centred on (x, y), about `size` pixels across.
void DrawBeast(cairo_t* cr, Beast beast, double x, double y, double size);

}  // namespace pictures
