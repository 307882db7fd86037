// SPDX-License-Identifier: MIT
#include "creatures/hidemove.h"

#include <cmath>

#include "creatures/assertion.h"
#include "game/feature_grid.h"
#include "game/mapobject.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {
// A new target: any feature but the one just hidden in (or stacked on its centre).
void PickTarget(HideMoveAI& ai) {
    CREATURE_ASSERT("hidemove", g_objects.size() >= 2);
    const int32_t last = static_cast<int32_t>(g_objects.size()) - 1;
    const MapObject* f = nullptr;
    do {
        f = g_objects[static_cast<size_t>(RandomUpTo(last))].get();
    } while (f->x == ai.hide_x && f->y == ai.hide_y);
    ai.target_x = f->x;
    ai.target_y = f->y;
}
}  // namespace

// Inline into the walker's step: every prey asks it every frame.
[[gnu::always_inline]] inline Vec2 HideMoveAI::Decide(Vec2 position) {
    const float dx = g_player.x - position.x;
    const float dy = g_player.y - position.y;
    if (flee_radius * flee_radius >= dx * dx + dy * dy) {
        mode = Mode::away;
        // Straight away along the axis where the player is farther off; ties go horizontal.
        if (std::fabs(dx) >= std::fabs(dy)) return {dx >= 0.0f ? -1.0f : 1.0f, 0.0f};
        return {0.0f, dy >= 0.0f ? -1.0f : 1.0f};
    }

    if (mode == Mode::away) {
        mode = Mode::hide;
        hide_until = -1;
    } else if (mode == Mode::move) {
        const float tx = target_x - position.x;
        const float ty = target_y - position.y;
        if (std::fabs(tx) >= std::fabs(ty)) return {tx >= 0.0f ? 1.0f : -1.0f, 0.0f};
        return {0.0f, ty >= 0.0f ? 1.0f : -1.0f};
    } else {
        CREATURE_ASSERT("hidemove", mode == Mode::hide);
    }

    if (ClockPassed(hide_until, g_now)) {
        mode = Mode::move;
        PickTarget(*this);
        hide_until = -1;
    }
    return {0.0f, 0.0f};
}

Vec2 HideMoveAI::NextMove(Vec2 position) {
    return Decide(position);
}

// Most prey sit hidden most of the time. One that stays hidden (the player out of its flight
// distance, its hiding not over) and whose question to the map was answered "nothing" before
// is settled here without a call or a saved register; the rest take the whole step.
void AIWalker::Step(float radius, float& x, float& y, int32_t& direction) {
    const HideMoveAI& ai = move_ai;
    const float dx = g_player.x - x;
    const float dy = g_player.y - y;
    if (ai.mode == Mode::hide && !(ai.flee_radius * ai.flee_radius >= dx * dx + dy * dy) &&
        !ClockPassed(ai.hide_until, g_now)) {
        // Standing still, as the whole step would compute it.
        const float cx = x + speed * 0.0f;
        const float cy = y + speed * 0.0f;
        const FeatureGrid* grid = SolidGrid();
        if (grid && blockers.answer < 0 &&
            blockers.Holds(grid->Serial(), cx, cy, radius, ai.hide_x, ai.hide_y)) {
            x = cx;
            y = cy;
            return;
        }
    }
    WholeStep(radius, x, y, direction);
}

void AIWalker::WholeStep(float radius, float& x, float& y, int32_t& direction) {
    const Vec2 v = move_ai.Decide({x, y});
    float cx = x + speed * v.x;
    float cy = y + speed * v.y;

    if (v.x == 1.0f)
        direction = 3;
    else if (v.x == -1.0f)
        direction = 1;
    else if (v.y == 1.0f)
        direction = 2;
    else if (v.y == -1.0f)
        direction = 0;

    // Touching a feature means slipping into it, except the one it is leaving.
    if (const MapObject* f =
            FindBlockerApartFrom(cx, cy, radius, move_ai.hide_x, move_ai.hide_y, blockers)) {
        move_ai.hide_until = ClockAdd(g_now, move_ai.hide_duration);
        move_ai.hide_x = f->x;
        move_ai.hide_y = f->y;
        move_ai.mode = Mode::hide;
        cx = f->x;
        cy = f->y;
    }
    x = cx;
    y = cy;
}
