// SPDX-License-Identifier: MIT
#include "creatures/rabbit.h"

namespace {
// Gives the shared HidingPrey behaviour the rabbit's figures and sounds; the style has to outlive
// each rabbit that points to it.
const TrailStyle kStyle{375, Rabbit::kKind, &g_footprint_cells[Rabbit::kKind], &g_animal_snow_sound,
                        &g_animal_soil_sound};
}  // namespace

Rabbit::Rabbit(float x_, float y_) : HidingPrey(kRadius, x_, y_, kKind, kSpeed, kStyle) {}
