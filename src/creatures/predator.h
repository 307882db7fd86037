// SPDX-License-Identifier: MIT
// The hunt that snakes and wolves share: prowl, spot the player or pick up the player's trail,
// chase for a limited time, then back off.
#pragma once

#include <cstdint>

#include "creatures/charcter.h"
#include "creatures/hidemove.h"
#include "game/world.h"

struct Heading {
    Vec2 step;
    int32_t direction;
};

// Toward (tx, ty) along the axis with the larger distance; ties go horizontal.
Heading HeadToward(Vec2 position, Vec2 target);
// The newest print of the player's trail within `radius` of `position`, or (-1, -1).
Position FindPlayerFootprint(Vec2 position, float radius);
// While the animals take their turn the player's trail stands still (only the player's own step
// changes it): the game says so, and a predator farther than its search from all of the trail
// is then answered without looking at each print.
void PlayerTrailStandsStill(bool still);

// The fields and decisions of a predator. Snake and Wolf each hold these beside Animal.
class Predator {
public:
    static constexpr float kSearchRadius = 150.0f;
    static constexpr int32_t kBackOffMs = 2000;
    static constexpr int32_t kProwlTurnMs = 2000;
    static constexpr int32_t kLostTrackMs = 1000;

    float speed;
    Mode mode = Mode::hide;  // move: hunting, hide: prowling, away: backing off
    int32_t chase_duration;
    int32_t mode_until = -1;
    float sight_radius = 100.0f;

protected:
    Predator(float speed_, int32_t chase_duration_, const char* source)
        : speed(speed_), chase_duration(chase_duration_), source_(source) {}

    // This frame's unit step; updates the facing, the mode and its deadline.
    Vec2 ChooseMove(Charcter& self);
    // Takes the step, or, when a feature is in the way, stays and turns to another direction.
    void MoveOrTurn(Charcter& self, Vec2 step) const;

private:
    const char* source_;  // named by a failed assertion
};
