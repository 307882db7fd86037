// SPDX-License-Identifier: MIT
#include "creatures/chiken.h"

#include "creatures/leave_tracks.h"
#include "game/state.h"

namespace {
// Chickens and rabbits share their step sounds.
const TrailStyle kStyle{375, Chiken::kKind, &g_footprint_cells[Chiken::kKind], &g_animal_snow_sound,
                        &g_animal_soil_sound};
}  // namespace

void Chiken::Update() {
    const float old_x = x;
    const float old_y = y;
    if (ClockPassed(next_turn_time, g_now)) {
        direction = RandomTurnDirection();  // one turn in four keeps the old way
        next_turn_time = ClockAdd(g_now, kTurnEveryMs);
    }
    // Through trees, stones, pipes and off the field alike.
    x += DirectionX(direction) * speed;
    y += DirectionY(direction) * speed;
    LeaveTracks(kStyle, old_x, old_y);
}

void Chiken::DrawFootprints() {
    DrawTrail(*kStyle.cells);
}
