// SPDX-License-Identifier: MIT
// Little pictures of the animals for the frame, the rules and the result screen. A game never
// draws them on the field, where they are only their footprints; a review of a hunt does.
#pragma once

#include <cairo.h>

#include "canvas.h"

namespace pictures {

enum class Beast { chicken, rabbit, mouse, deer, snake, wolf };
// Side view facing right, centred on (x, y), about `size` pixels across.
void DrawBeast(cairo_t* cr, Beast beast, double x, double y, double size);

// A review's picture of an animal: the four directions side by side as the hunter's (0 up,
// 1 left, 2 down, 3 right), each centred in a square cell of kReviewCell.
constexpr int kReviewCell = 40;
Surface ReviewStrip(Beast beast);

// The board's page heads each species' column with its picture: the side view, kBoardIcon
// pixels square on a clear ground.
constexpr int kBoardIcon = 32;
Surface BoardIcon(Beast beast);

}  // namespace pictures
