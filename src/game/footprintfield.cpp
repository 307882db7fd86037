// SPDX-License-Identifier: MIT
#include "game/footprintfield.h"

#include <algorithm>

#include "app/assets.h"
#include "game/state.h"
#include "platform/kit.h"

// Caught animals' prints gather in g_footprints in the order they were appended, fade with the
// time left until expiry, and go once that has passed.
void AppendTrail(const std::deque<Footprint>& trail) {
    g_footprints.insert(g_footprints.end(), trail.begin(), trail.end());
}

void ExpireFootprints() {
    const int32_t now = g_now;
    std::erase_if(g_footprints, [now](const Footprint& f) { return ClockBefore(f.expiry, now); });
}

void DrawFootprintField() {
    const Footprint* before = nullptr;
    for (const Footprint& f : g_footprints) {
        SetBlend(BlendMode::alpha, FootprintAlpha(ClockDiff(f.expiry, g_now)));
        const Cells& cells = g_footprint_cells[static_cast<size_t>(f.kind) % 7];
        DrawImage(static_cast<int>(f.x) + g_camera_x - 25, static_cast<int>(f.y) + g_camera_y - 25,
                  cells[static_cast<size_t>(DrawnDirection(f, before) & 3)], true);
        // DrawnDirection gets the preceding print in the list, null for the first, so reordering
        // g_footprints can change the pictures drawn.
        before = &f;
    }
}
