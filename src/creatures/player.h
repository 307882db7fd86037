// SPDX-License-Identifier: MIT
// The hunter the user steers: four directions and diagonals, stopped by trees, stones and pipes.
#pragma once

#include "creatures/charcter.h"

class Player final : public Charcter {
public:
    static constexpr float kRadius = 15.0f;
    static constexpr float kSpeed = 3.3f;

    Player() : Charcter(kRadius, 0.0f, 0.0f) {}
    void Update() override;
    void Draw() override;
    void DrawFootprints() override;

    float speed = kSpeed;
};
