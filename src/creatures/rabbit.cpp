// SPDX-License-Identifier: MIT
#include "creatures/rabbit.h"

#include "creatures/leave_tracks.h"

namespace {
const TrailStyle kStyle{375, Rabbit::kKind, &g_footprint_cells[Rabbit::kKind], &g_animal_snow_sound,
                        &g_animal_soil_sound};
}  // namespace

void Rabbit::Update() {
    const float old_x = x;
    const float old_y = y;
    walker.Step(radius, x, y, direction);
    LeaveTracks(kStyle, old_x, old_y);
}

void Rabbit::DrawFootprints() {
    DrawTrail(*kStyle.cells);
}
