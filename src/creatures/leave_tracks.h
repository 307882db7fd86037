// SPDX-License-Identifier: MIT
// The first part of leaving tracks, inline in each creature's update: most frames of most
// animals lay no print, age none out and make no step heard, and those are told apart here
// without a call (each creature's own branches learn its own rhythm). The rest is
// Charcter::LeaveTracksNow.
#pragma once

#include "creatures/charcter.h"
#include "game/state.h"

inline void Charcter::LeaveTracks(const TrailStyle& style, float old_x, float old_y) {
    const int32_t now = g_now;
    const bool print_due =
        trail.empty() ||
        ClockBefore(trail.back().expiry, ClockAdd(now, kFootprintLifeMs - style.spacing_ms));
    const bool ageing = !trail.empty() && ClockBefore(trail.front().expiry, now);
    bool heard = !(x == old_x && y == old_y);
    if (heard && !style.heard_anywhere) {
        const float dx = g_player.x - x;
        const float dy = g_player.y - y;
        heard = dx * dx + dy * dy < 90000.0f;  // 300 px, exactly 300 is out of earshot
    }
    if (print_due || ageing || heard) LeaveTracksNow(style, print_due, heard);
}
