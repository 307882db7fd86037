// SPDX-License-Identifier: MIT
// The hide-and-flee behaviour of rabbits, mice and deer: walk to a random feature, hide in it for
// 50 seconds, bolt from a player who comes within 150 pixels.
#pragma once

#include <cstdint>

#include "game/mapobject.h"

// Shared with the predators, which give the values meanings of their own.
enum class Mode : int32_t { move = 0, hide = 1, away = 2 };

// Each coordinate -1, 0 or 1, at most one nonzero; (0, 0) stands still.
struct Vec2 {
    float x;
    float y;
};

class MoveAI {
public:
    virtual ~MoveAI() = default;
    virtual Vec2 NextMove(Vec2 position) = 0;
};

class HideMoveAI final : public MoveAI {
public:
    Vec2 NextMove(Vec2 position) override;
    Vec2 Decide(Vec2 position);  // NextMove, without the virtual call

    float hide_x = -1.0f;  // centre of the feature it hides or last hid in
    float hide_y = -1.0f;
    float target_x = 0.0f;  // centre of the feature it heads for
    float target_y = 0.0f;
    float flee_radius = 150.0f;
    int32_t hide_until = -1;  // -1: the hiding is already over
    int32_t hide_duration = 50000;
    Mode mode = Mode::hide;  // a new animal picks its first target in its first frame
};

struct AIWalker {
    // Decides, moves the owner by `speed`, and hides it in any feature it touches.
    void Step(float radius, float& x, float& y, int32_t& direction);
    [[gnu::noinline]] void WholeStep(float radius, float& x, float& y, int32_t& direction);

    float speed;
    HideMoveAI move_ai;
    MapMemo blockers;  // its last question about the features (no part of the game's state)
};
