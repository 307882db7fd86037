// SPDX-License-Identifier: MIT
#include "creatures/hiding_prey.h"

#include "creatures/leave_tracks.h"

// Keeps the position from before the walker moves, because LeaveTracks compares old and new to
// tell a step from standing still.
void HidingPrey::Update() {
    const float old_x = x;
    const float old_y = y;
    walker.Step(radius, x, y, direction);
    LeaveTracks(*style_, old_x, old_y);
}

void HidingPrey::DrawFootprints() {
    DrawTrail(*style_->cells);
}
