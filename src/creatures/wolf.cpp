// SPDX-License-Identifier: MIT
#include "creatures/wolf.h"

#include "creatures/leave_tracks.h"

namespace {
const TrailStyle kStyle{375, Wolf::kKind, &g_footprint_cells[Wolf::kKind], &g_enemy_snow_sound,
                        &g_enemy_soil_sound};
}  // namespace

void Wolf::Update() {
    const float old_x = x;
    const float old_y = y;
    const Vec2 step = ChooseMove(*this);
    // The new pace already applies to this frame's step and to a blocked turn.
    speed = mode == Mode::hide ? kProwlSpeed : kRunSpeed;
    MoveOrTurn(*this, step);
    LeaveTracks(kStyle, old_x, old_y);
}

void Wolf::DrawFootprints() {
    DrawTrail(*kStyle.cells);
}
