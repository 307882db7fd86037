// SPDX-License-Identifier: MIT
#include "creatures/mouse.h"

#include "creatures/leave_tracks.h"

namespace {
const TrailStyle kStyle{125, Mouse::kKind, &g_footprint_cells[Mouse::kKind], &g_animal_snow_s_sound,
                        &g_animal_soil_s_sound};
}  // namespace

void Mouse::Update() {
    const float old_x = x;
    const float old_y = y;
    walker.Step(radius, x, y, direction);
    LeaveTracks(kStyle, old_x, old_y);
}

void Mouse::DrawFootprints() {
    DrawTrail(*kStyle.cells);
}
