// SPDX-License-Identifier: MIT
#include "creatures/player.h"

#include <cmath>

#include "app/keyinputdata.h"
#include "creatures/leave_tracks.h"
#include "game/mapobject.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {
// Turns the held keys into one step a frame, tries that step against the features and then leaves
// tracks. The facing changes even when the step is refused or cancelled, so the player can turn on
// the spot.
const TrailStyle kStyle{250, 0, &g_footprint_cells[0], &g_player_snow_sound, &g_player_soil_sound,
                        true};
}  // namespace

void Player::Update() {
    const float old_x = x;
    const float old_y = y;

    // Later pairs override the facing of earlier ones; opposite keys cancel the step.
    const KeyInputData& keys = KeyInputData::Instance();
    float dx = 0.0f;
    float dy = 0.0f;
    if (keys.IsHeld(key::w) || keys.IsHeld(key::up)) {
        direction = 0;
        dy = -1.0f;
    }
    if (keys.IsHeld(key::a) || keys.IsHeld(key::left)) {
        direction = 1;
        dx = -1.0f;
    }
    if (keys.IsHeld(key::s) || keys.IsHeld(key::down)) {
        direction = 2;
        dy = dy + 1.0f;
    }
    if (keys.IsHeld(key::d) || keys.IsHeld(key::right)) {
        direction = 3;
        dx = dx + 1.0f;
    }

    float step = speed;
    // A diagonal would otherwise cover the full speed on both axes; at 3.3 each axis gets about
    // 2.33, so the distance stays 3.3.
    if (dx != 0.0f && dy != 0.0f) step = speed / std::sqrt(2.0f);
    const float cx = x + dx * step;
    const float cy = y + dy * step;
    // Refused whole on the first feature in the way: no sliding along it.
    if (!IsBlocked(cx, cy, radius)) {
        x = cx;
        y = cy;
    }

    // Runs after a refused step too: a first print may be due, or an old one may have to age out,
    // while the player stands.
    LeaveTracks(kStyle, old_x, old_y);
}

void Player::Draw() {
    DrawImage(static_cast<int>(x) + g_camera_x - 55, static_cast<int>(y) + g_camera_y - 75,
              g_player_cells[static_cast<size_t>(direction & 3)], true);
}

void Player::DrawFootprints() {
    DrawTrail(g_footprint_cells[0]);
}
