// SPDX-License-Identifier: MIT
// The rabbit: hides from feature to feature and bolts; shares its step sounds with the chicken.
#pragma once

#include "creatures/charcter.h"
#include "creatures/hidemove.h"

class Rabbit final : public Animal {
public:
    static constexpr int32_t kKind = 2;
    static constexpr float kRadius = 20.0f;
    static constexpr float kSpeed = 2.0f;
    static constexpr int32_t kScore = 600;

    Rabbit(float x_, float y_) : Animal(kRadius, x_, y_, kKind, false) {}
    void Update() override;
    void Draw() override {}
    void DrawFootprints() override;
    int32_t Score() const override { return kScore; }

    AIWalker walker{kSpeed, {}, {}};
};
