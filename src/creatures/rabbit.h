// SPDX-License-Identifier: MIT
// The rabbit: hides from feature to feature and bolts; shares its step sounds with the chicken.
#pragma once

#include "creatures/hiding_prey.h"

class Rabbit final : public HidingPrey {
public:
    static constexpr int32_t kKind = 2;
    static constexpr float kRadius = 20.0f;
    static constexpr float kSpeed = 2.0f;
    static constexpr int32_t kScore = 600;

    Rabbit(float x_, float y_);
    int32_t Score() const override { return kScore; }
};
