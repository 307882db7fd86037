#include "game/draw.h"

#include "app/assets.h"
#include "game/footprintfield.h"
#include "game/state.h"
#include "platform/kit.h"

void DrawGame() {
    if (g_stunned) {
        const int b = static_cast<int>(int64_t{ClockDiff(g_stun_end, g_now)} * 256 / 1000);
        SetDrawBrightness(b, b, b);
    }
    DrawPlayField();
    if (g_stunned) SetDrawBrightness(255, 255, 255);

    DrawImage(0, 0, g_ui_image, true);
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
}

void DrawPlayField() {
    SetDrawTarget(g_playfield_image);
    DrawImage(0, 0, g_gameback_image, false);
    for (const auto& a : g_animals) a->DrawFootprints();
    DrawFootprintField();
    SetBlend(BlendMode::none, 255);
    g_player.DrawFootprints();
    SetBlend(BlendMode::none, 255);
    for (const auto& u : g_unsnows) u->Draw();
    // Features whose foot lies above the player's are behind the hunter, the rest in front.
    for (const auto& f : g_objects)
        if (f->y - f->radius < g_player.y) f->Draw();
    for (const auto& a : g_animals) a->Draw();
    g_player.Draw();
    for (const auto& f : g_objects)
        if (!(f->y - f->radius < g_player.y)) f->Draw();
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
