// SPDX-License-Identifier: MIT
// The deer: large, so it slips into features from farther away, and worth the most.
#pragma once

#include "creatures/charcter.h"
#include "creatures/hidemove.h"

class Deer final : public Animal {
public:
    static constexpr int32_t kKind = 4;
    static constexpr float kRadius = 50.0f;
    static constexpr float kSpeed = 2.5f;
    static constexpr int32_t kScore = 1000;

    Deer(float x_, float y_) : Animal(kRadius, x_, y_, kKind, false) {}
    void Update() override;
    void Draw() override {}
    void DrawFootprints() override;
    int32_t Score() const override { return kScore; }

    AIWalker walker{kSpeed, {}, {}};
};
