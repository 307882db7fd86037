// SPDX-License-Identifier: MIT
// The mouse: small and quick, with a dense trail (a print every 125 ms).
#pragma once

#include "creatures/hiding_prey.h"

class Mouse final : public HidingPrey {
public:
    static constexpr int32_t kKind = 3;
    static constexpr float kRadius = 10.0f;
    static constexpr float kSpeed = 2.3f;
    static constexpr int32_t kScore = 700;

    Mouse(float x_, float y_);
    int32_t Score() const override { return kScore; }
};
