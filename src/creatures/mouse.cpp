// SPDX-License-Identifier: MIT
#include "creatures/mouse.h"

namespace {
// Hands the mouse's radius, speed and trail style to HidingPrey, which keeps only a pointer to the
// style, hence its static storage.
const TrailStyle kStyle{125, Mouse::kKind, &g_footprint_cells[Mouse::kKind], &g_animal_snow_s_sound,
                        &g_animal_soil_s_sound};
}  // namespace

Mouse::Mouse(float x_, float y_) : HidingPrey(kRadius, x_, y_, kKind, kSpeed, kStyle) {}
