// SPDX-License-Identifier: MIT
#include "creatures/predator.h"

#include <algorithm>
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

namespace {
// The square around the player's prints, found at the first search of a turn.
struct TrailBounds {
    bool still = false;
    bool known = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
TrailBounds g_trail_bounds;

// True when no print can lie within `radius` of `position`: it is farther than that, and a
// margin well past float rounding, from the square around them all.
bool BeyondTrail(Vec2 position, float radius) {
    TrailBounds& b = g_trail_bounds;
    const auto& trail = g_player.trail;
    if (!b.still || trail.empty()) return false;
    if (!b.known) {
        // In floats: the least and greatest of floats are the same numbers in double.
        float x0 = trail.front().x, x1 = x0, y0 = trail.front().y, y1 = y0;
        for (const Footprint& f : trail) {
            x0 = std::min(x0, f.x);
            x1 = std::max(x1, f.x);
            y0 = std::min(y0, f.y);
            y1 = std::max(y1, f.y);
        }
        b.x0 = x0, b.x1 = x1, b.y0 = y0, b.y1 = y1;
        b.known = true;
    }
    const double x = position.x, y = position.y;
    const double margin = std::fabs(static_cast<double>(radius)) + 1.0 +
                          1e-5 * (std::fabs(x) + std::fabs(y) + std::fabs(b.x0) + std::fabs(b.x1) +
                                  std::fabs(b.y0) + std::fabs(b.y1));
    return x < b.x0 - margin || x > b.x1 + margin || y < b.y0 - margin || y > b.y1 + margin;
}
}  // namespace

void PlayerTrailStandsStill(bool still) {
    g_trail_bounds = {};
    g_trail_bounds.still = still;
}

Position FindPlayerFootprint(Vec2 position, float radius) {
    const auto& trail = g_player.trail;
    if (BeyondTrail(position, radius)) return {-1.0f, -1.0f};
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
