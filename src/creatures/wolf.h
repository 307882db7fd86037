// SPDX-License-Identifier: MIT
// The wolf: prowls slowly (1.7) and runs (3.3) while it hunts or backs off; it can be heard.
#pragma once

#include "creatures/predator.h"

class Wolf final : public Animal, public Predator {
public:
    static constexpr int32_t kKind = 6;
    static constexpr float kRadius = 20.0f;
    static constexpr float kProwlSpeed = 1.7f;
    static constexpr float kRunSpeed = 3.3f;
    static constexpr int32_t kChaseMs = 25000;
    static constexpr int32_t kScore = -800;

    Wolf(float x_, float y_)
        : Animal(kRadius, x_, y_, kKind, true), Predator(kProwlSpeed, kChaseMs, "wolf") {}
    void Update() override;
    void Draw() override {}
    void DrawFootprints() override;
    int32_t Score() const override { return kScore; }
};
