// SPDX-License-Identifier: MIT
// The chicken: walks straight on, turns at random every six seconds, ignores everything.
#pragma once

#include "creatures/charcter.h"

class Chiken final : public Animal {
public:
    static constexpr int32_t kKind = 1;
    static constexpr float kRadius = 20.0f;
    static constexpr float kSpeed = 1.3f;
    static constexpr int32_t kScore = 400;
    static constexpr int32_t kTurnEveryMs = 6000;

    Chiken(float x_, float y_) : Animal(kRadius, x_, y_, kKind, false) {}
    void Update() override;
    void Draw() override {}
    void DrawFootprints() override;
    int32_t Score() const override { return kScore; }

    float speed = kSpeed;
    int32_t next_turn_time = -1;  // a new chicken turns in its first frame
};
