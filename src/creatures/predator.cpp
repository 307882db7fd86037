// SPDX-License-Identifier: MIT
#include "creatures/predator.h"

#include <cmath>

#include "creatures/assertion.h"
#include "game/mapobject.h"
#include "game/state.h"
#include "platform/kit.h"

Heading HeadToward(Vec2 position, Vec2 target) {
    const float dx = target.x - position.x;
    const float dy = target.y - position.y;
    if (std::fabs(dx) >= std::fabs(dy))
        return dx >= 0.0f ? Heading{{1, 0}, 3} : Heading{{-1, 0}, 1};
    return dy >= 0.0f ? Heading{{0, 1}, 2} : Heading{{0, -1}, 0};
}

Position FindPlayerFootprint(Vec2 position, float radius) {
    const auto& trail = g_player.trail;
    for (auto it = trail.rbegin(); it != trail.rend(); ++it) {
        const float dx = it->x - position.x;
        const float dy = it->y - position.y;
        if (radius * radius >= dx * dx + dy * dy) return {it->x, it->y};
    }
    return {-1.0f, -1.0f};
}

Vec2 Predator::ChooseMove(Charcter& self) {
    const int32_t now = g_now;
    const float dx = g_player.x - self.x;
    const float dy = g_player.y - self.y;
    const Vec2 ahead{DirectionX(self.direction), DirectionY(self.direction)};

    if (mode != Mode::move && mode != Mode::hide) {
        CREATURE_ASSERT(source_, mode == Mode::away);
        if (ClockPassed(mode_until, now)) {
            mode_until = -1;
            mode = Mode::hide;
        }
        return ahead;
    }

    if (mode == Mode::move && ClockPassed(mode_until, now)) {
        // The hunt is over: turn away from the player and stand for this frame.
        if (std::fabs(dx) >= std::fabs(dy))
            self.direction = dx >= 0.0f ? 1 : 3;
        else
            self.direction = dy >= 0.0f ? 0 : 2;
        mode_until = ClockAdd(now, kBackOffMs);
        mode = Mode::away;
        return {0.0f, 0.0f};
    }

    auto hunt = [&](Vec2 target) {
        if (mode == Mode::hide) {  // a running hunt keeps the limit it started with
            mode = Mode::move;
            mode_until = ClockAdd(now, chase_duration);
        }
        const Heading h = HeadToward({self.x, self.y}, target);
        self.direction = h.direction;
        return h.step;
    };

    if (sight_radius * sight_radius >= dy * dy + dx * dx) return hunt({g_player.x, g_player.y});

    const Position p = FindPlayerFootprint({self.x, self.y}, kSearchRadius);
    if (!(p.x == -1.0f && p.y == -1.0f)) return hunt({p.x, p.y});

    if (mode == Mode::move) {  // lost the track: straight on for a while, then prowl
        mode = Mode::hide;
        mode_until = ClockAdd(now, kLostTrackMs);
    }
    if (ClockPassed(mode_until, now)) {
        self.direction = RandomTurnDirection();
        mode_until = ClockAdd(now, kProwlTurnMs);
    }
    return {DirectionX(self.direction), DirectionY(self.direction)};
}

void Predator::MoveOrTurn(Charcter& self, Vec2 step) const {
    const float cx = self.x + speed * step.x;
    const float cy = self.y + speed * step.y;
    if (!IsBlocked(cx, cy, self.radius)) {
        self.x = cx;
        self.y = cy;
        return;
    }
    // Face any other way: the probe only has to differ from the refused point.
    for (;;) {
        self.direction = RandomTurnDirection();
        const float px = self.x + speed * DirectionX(self.direction);
        const float py = self.y + speed * DirectionY(self.direction);
        if (px != cx || py != cy) break;
    }
}
