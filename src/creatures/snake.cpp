// SPDX-License-Identifier: MIT
#include "creatures/snake.h"

#include "creatures/leave_tracks.h"

namespace {
// Each frame ChooseMove settles mode and facing first, then MoveOrTurn takes the step or picks
// another facing, and the prints follow from the result.
const TrailStyle kStyle{375, Snake::kKind, &g_footprint_cells[Snake::kKind], nullptr, nullptr};
}  // namespace

void Snake::Update() {
    const float old_x = x;
    const float old_y = y;
    MoveOrTurn(*this, ChooseMove(*this));
    LeaveTracks(kStyle, old_x, old_y);
}

void Snake::DrawFootprints() {
    DrawTrail(*kStyle.cells);
}
