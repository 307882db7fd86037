// SPDX-License-Identifier: MIT
#include "game/draw.h"

#include <algorithm>
#include <cstdint>

#include "app/assets.h"
#include "game/daily_hunt.h"
#include "game/footprintfield.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {

bool g_cull_trails = true;
void (*g_overlay)() = nullptr;

// Whether the box around every print of the trail meets the 500 x 500 play field: each print is
// a 50 x 50 cell drawn 25 up and left of its truncated point.
template <typename Trail>
bool TrailInView(const Trail& trail) {
    if (trail.empty()) return true;  // draws nothing anyway; keeps the same calls
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (const Footprint& f : trail) {
        const int64_t x = static_cast<int>(f.x), y = static_cast<int>(f.y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    const int64_t left = x0 + g_camera_x - 25, top = y0 + g_camera_y - 25;
    const int64_t right = x1 + g_camera_x + 25, bottom = y1 + g_camera_y + 25;  // exclusive
    return right > 0 && bottom > 0 && left < kPlayFieldSize && top < kPlayFieldSize;
}

// A creature's trail, or only the blending switched off that ends it when none of it shows.
void DrawTrailOf(Charcter& c) {
    if (!g_cull_trails || TrailInView(c.trail))
        c.DrawFootprints();
    else
        SetBlend(BlendMode::none, 255);
}

}  // namespace

void SetTrailCulling(bool on) {
    g_cull_trails = on;
}

void SetPlayFieldOverlay(void (*overlay)()) {
    g_overlay = overlay;
}

void DrawGame() {
    if (g_stunned) {
        const int b = static_cast<int>(int64_t{ClockDiff(g_stun_end, g_now)} * 256 / 1000);
        SetDrawBrightness(b, b, b);
    }
    DrawPlayField();
    if (g_stunned) SetDrawBrightness(255, 255, 255);

    DrawImage(0, 0, g_ui_image, true);
    if (KitInBrowser()) DrawImage(kPageFrameKeysX, kPageFrameKeysY, g_page_frame_keys_image, true);
    int32_t left = ClockDiff(g_end_time, g_now);
    if (left < 0) left = 0;
    const int32_t s = left / 1000;
    DrawTextFormatted(55, 25, MakeColor(215, 220, 78), g_hud_font_50, "%02d:%02d", s / 60, s % 60);
    DrawTextFormatted(600, 525, MakeColor(231, 202, 75), g_hud_font_50, "%05d", g_score);
    const unsigned black = MakeColor(0, 0, 0);
    DrawTextFormatted(650, 110, black, g_hud_font_25, "x%d", g_catch_counts[1]);
    DrawTextFormatted(740, 110, black, g_hud_font_25, "x%d", g_catch_counts[2]);
    DrawTextFormatted(650, 210, black, g_hud_font_25, "x%d", g_catch_counts[3]);
    DrawTextFormatted(740, 210, black, g_hud_font_25, "x%d", g_catch_counts[4]);
    if (!g_daily_date.empty())
        DrawTextFormatted(400, 30, MakeColor(215, 220, 78), g_hud_font_25, "Daily %s",
                          ShortDate(g_daily_date).c_str());
}

void DrawPlayField() {
    SetDrawTarget(g_playfield_image);
    DrawImage(0, 0, g_gameback_image, false);
    for (const auto& a : g_animals) DrawTrailOf(*a);
    DrawFootprintField();
    SetBlend(BlendMode::none, 255);
    DrawTrailOf(g_player);
    SetBlend(BlendMode::none, 255);
    for (const auto& u : g_unsnows) u->Draw();
    // Features whose foot lies above the player's are behind the hunter, the rest in front.
    for (const auto& f : g_objects)
        if (f->y - f->radius < g_player.y) f->Draw();
    for (const auto& a : g_animals) a->Draw();
    g_player.Draw();
    for (const auto& f : g_objects)
        if (!(f->y - f->radius < g_player.y)) f->Draw();
    if (g_overlay) g_overlay();
    DrawImage(390, 10, g_map_image, true);
    DrawMapMarker(g_player.x, g_player.y);
    SetDrawTarget(kBackBuffer);
    DrawImage(30, 70, g_playfield_image, false);
}

void DrawMapMarker(float player_x, float player_y) {
    const unsigned red = MakeColor(255, 0, 0);
    const int mx = static_cast<int>(player_x * 100.0f / 4000.0f);
    const int my = static_cast<int>(player_y * 100.0f / 4000.0f);
    if (mx >= 1 && mx <= 99 && my >= 1 && my <= 99) {
        DrawCircle(390 + mx, 10 + my, 3, red, true, 1);
        return;
    }
    // How far beyond the map on each axis; negative where the marker is within it.
    const int ox = mx > 0 ? mx - 100 : -mx;
    const int oy = my > 0 ? my - 100 : -my;
    if (ox > oy) {
        if (mx > 0)
            DrawTriangle(490, 60, 470, 40, 470, 80, red, true);
        else
            DrawTriangle(390, 60, 410, 40, 410, 80, red, true);
    } else if (my > 0) {
        DrawTriangle(440, 110, 420, 90, 460, 90, red, true);
    } else {
        DrawTriangle(440, 10, 420, 30, 460, 30, red, true);
    }
}
