// SPDX-License-Identifier: MIT
// The snake: a silent predator at a steady 2.7 pixels a frame.
#pragma once

#include "creatures/predator.h"

class Snake final : public Animal, public Predator {
public:
    static constexpr int32_t kKind = 5;
    static constexpr float kRadius = 20.0f;
    static constexpr float kSpeed = 2.7f;
    static constexpr int32_t kChaseMs = 20000;
    static constexpr int32_t kScore = -1000;

    Snake(float x_, float y_)
        : Animal(kRadius, x_, y_, kKind, true), Predator(kSpeed, kChaseMs, "snake") {}
    void Update() override;
    void Draw() override {}
    void DrawFootprints() override;
    int32_t Score() const override { return kScore; }
};
