// SPDX-License-Identifier: MIT
// The deer: large, so it slips into features from farther away, and worth the most.
#pragma once

#include "creatures/hiding_prey.h"

class Deer final : public HidingPrey {
public:
    static constexpr int32_t kKind = 4;
    static constexpr float kRadius = 50.0f;
    static constexpr float kSpeed = 2.5f;
    static constexpr int32_t kScore = 1000;

    Deer(float x_, float y_);
    int32_t Score() const override { return kScore; }
};
