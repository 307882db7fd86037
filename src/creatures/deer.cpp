// SPDX-License-Identifier: MIT
#include "creatures/deer.h"

#include "creatures/leave_tracks.h"

namespace {
const TrailStyle kStyle{375, Deer::kKind, &g_footprint_cells[Deer::kKind], &g_animal_snow_l_sound,
                        &g_animal_soil_l_sound};
}  // namespace

void Deer::Update() {
    const float old_x = x;
    const float old_y = y;
    walker.Step(radius, x, y, direction);
    LeaveTracks(kStyle, old_x, old_y);
}

void Deer::DrawFootprints() {
    DrawTrail(*kStyle.cells);
}
