// SPDX-License-Identifier: MIT
#include "creatures/charcter.h"

#include <algorithm>
#include <cmath>

#include "app/accessibility.h"
#include "game/mapobject.h"
#include "game/state.h"
#include "platform/kit.h"

void Charcter::LeaveTracksNow(const TrailStyle& style, bool print_due, bool heard) {
    const int32_t now = g_now;
    // Whether it stands on soil is asked only when a print or a step sound depends on it.
    int on_soil = -1;
    auto soil = [&] {
        if (on_soil < 0) on_soil = IsOnSoil(x, y, soil_) ? 1 : 0;
        return on_soil == 1;
    };

    if (print_due && !soil())
        trail.push_back({ClockAdd(now, kFootprintLifeMs), x, y, direction, style.kind});

    while (!trail.empty() && ClockBefore(trail.front().expiry, now)) trail.pop_front();

    if (!heard) return;
    const int* sound = soil() ? style.soil_sound : style.snow_sound;
    if (!sound) return;
    // One handle per class: a class's step that is still sounding silences its kin.
    if (IsSoundPlaying(*sound) != 0) return;
    // Heard from its side with headphones; the player's own steps stay in the middle.
    if (g_positional_steps) SetSoundPan(*sound, style.heard_anywhere ? 0 : StepPan(x - g_player.x));
    NoteSoundAsked(*sound);
    PlaySoundHandle(*sound, PlayType::once, true);
}

int32_t DrawnDirection(const Footprint& f, const Footprint* before) {
    if (!before || before->kind != f.kind) return f.direction;
    const float dx = std::fabs(f.x - before->x), dy = std::fabs(f.y - before->y);
    // Both parts at least half the larger one, and the prints neighbours on the ground.
    const bool diagonal = dx > 0.0f && dy > 0.0f && std::min(dx, dy) >= 0.5f * std::max(dx, dy);
    if (!diagonal || dx + dy > 200.0f) return f.direction;
    return f.y < before->y ? 0 : 2;
}

void Charcter::DrawTrail(const Cells& cells) const {
    const Footprint* before = nullptr;
    for (const Footprint& f : trail) {
        SetBlend(BlendMode::alpha, FootprintAlpha(ClockDiff(f.expiry, g_now)));
        DrawImage(static_cast<int>(f.x) + g_camera_x - 25, static_cast<int>(f.y) + g_camera_y - 25,
                  cells[static_cast<size_t>(DrawnDirection(f, before) & 3)], true);
        before = &f;
    }
    SetBlend(BlendMode::none, 255);
}

int32_t RandomTurnDirection() {
    static constexpr int32_t kTurns[4] = {2, 1, 3, 0};
    return kTurns[RandomUpTo(3)];
}
