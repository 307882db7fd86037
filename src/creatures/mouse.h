// SPDX-License-Identifier: MIT
// The mouse: small and quick, with a dense trail (a print every 125 ms).
#pragma once

#include "creatures/charcter.h"
#include "creatures/hidemove.h"

class Mouse final : public Animal {
public:
    static constexpr int32_t kKind = 3;
    static constexpr float kRadius = 10.0f;
    static constexpr float kSpeed = 2.3f;
    static constexpr int32_t kScore = 700;

    Mouse(float x_, float y_) : Animal(kRadius, x_, y_, kKind, false) {}
    void Update() override;
    void Draw() override {}
    void DrawFootprints() override;
    int32_t Score() const override { return kScore; }

    AIWalker walker{kSpeed, {}, {}};
};
