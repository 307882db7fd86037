// SPDX-License-Identifier: MIT
#include "creatures/deer.h"

namespace {
const TrailStyle kStyle{375, Deer::kKind, &g_footprint_cells[Deer::kKind], &g_animal_snow_l_sound,
                        &g_animal_soil_l_sound};
}  // namespace

Deer::Deer(float x_, float y_) : HidingPrey(kRadius, x_, y_, kKind, kSpeed, kStyle) {}
