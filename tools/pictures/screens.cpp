// SPDX-License-Identifier: MIT
#include "screens.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <string>

#include "animals.h"
#include "footprints.h"
#include "heightmap.h"
#include "layout.h"
#include "player.h"
#include "scenery.h"
#include "ui.h"

namespace pictures {
namespace {

void SnowGround(cairo_t* cr, int seed) {
    PaintImage(cr, SnowField(kScreenWidth, kScreenHeight, seed), 0, 0);
}

// A feature placed by its foot, as the game places it.
void Feature(cairo_t* cr, const Surface& s, const Point& foot, double x, double y,
             double scale = 1) {
    PaintSurface(cr, s, x - foot.x * scale, y - foot.y * scale, scale);
}

// A patch of bare soil `size` across with its top-left at (x, y), and lumps of snow on it at
// their own size, as the game lays them (the offsets from the centre are given).
void SoilPatch(cairo_t* cr, double x, double y, double size,
               std::initializer_list<Point> clumps = {}) {
    PaintSurface(cr, Unsnow(), x, y, size / kUnsnowSize);
    const Surface cells = SnowClumps();
    int cell = 0;
    for (const Point& at : clumps) {
        const double left = x + size / 2 + at.x - kClumpCell / 2.0;
        const double top = y + size / 2 + at.y - kClumpCell / 2.0;
        cairo_save(cr);
        cairo_rectangle(cr, left, top, kClumpCell, kClumpCell);
        cairo_clip(cr);
        cairo_set_source_surface(cr, cells.get(), left - kClumpCell * (cell++ % 4), top);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

}  // namespace

Surface TitleScreen(bool page) {
    Surface screen(kScreenWidth, kScreenHeight);
    Pen cr(screen);
    SnowGround(cr, 7);
    // A little story in the snow: the hunter's trail with a wolf's behind it, a rabbit's trail
    // broken by a patch of bare soil, a chicken wandering, trees and a stone around the edge.
    SoilPatch(cr, 540, 262, 150, {{-14, 12}, {20, -16}});
    Trail(cr, Track::rabbit, 3, 420, 338, 46, 0, 3, 0.5);
    Trail(cr, Track::rabbit, 3, 714, 338, 46, 0, 2, 0.9);
    Trail(cr, Track::player, 3, 36, 428, 53, 0, 5, 0.35);
    Trail(cr, Track::wolf, 3, -8, 452, 38, 0, 3, 0.6);
    Trail(cr, Track::chicken, 2, 748, 430, 0, 29, 6, 0.4);
    Trail(cr, Track::mouse, 1, 330, 92, -17, 0, 8, 0.3);
    const Surface tree = Tree();
    Feature(cr, tree, kTree.foot, 62, 162);
    Feature(cr, tree, kTree.foot, 150, 104, 0.8);
    Feature(cr, tree, kTree.foot, 752, 236);
    Feature(cr, tree, kTree.foot, 640, 640, 0.9);
    Feature(cr, Stone(), kStone.foot, 480, 430);
    Feature(cr, Pipe(), kPipe.foot, 110, 585, 0.9);
    // The hunter at the head of its trail.
    cairo_save(cr);
    cairo_translate(cr, 300, 428);
    cairo_scale(cr, 1.5, 1.5);
    DrawHunter(cr, 3);
    cairo_restore(cr);

    // The name, on a band of dusk that stays dark under the subtitle too.
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 120, 0, 300);
    cairo_pattern_add_color_stop_rgba(band, 0, 0.07, 0.12, 0.24, 0.0);
    cairo_pattern_add_color_stop_rgba(band, 0.2, 0.07, 0.12, 0.24, 0.8);
    cairo_pattern_add_color_stop_rgba(band, 0.86, 0.07, 0.12, 0.24, 0.8);
    cairo_pattern_add_color_stop_rgba(band, 1, 0.07, 0.12, 0.24, 0.0);
    cairo_rectangle(cr, 0, 120, kScreenWidth, 180);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    UseFont(cr, Font::serif_bold, 100);
    OutlinedText(cr, 400, 232, "Frostmere", Hex(0xf4f8ff), Hex(0x0a1222), 6, Align::centre);
    UseFont(cr, Font::mincho, 26);
    SetColour(cr, Hex(0xe2ebf8));
    Text(cr, 400, 266, "フロストミア ― 雪原の足あと", Align::centre);

    // The keys.
    LightPanel(cr, 230, 470, 400, 116);
    Bilingual(cr, 430, 498, "Z / X / Enter: start", "スタート", 19, kInkBlue, Align::centre);
    Bilingual(cr, 430, 521, "H: how to play  ·  O: options", "遊び方・設定", 15, kInkBlue,
              Align::centre);
    // The game's own keys, found here before the first game rather than by chance.
    Bilingual(cr, 430, 543, "In a game: P pause  ·  M sound  ·  C captions", "", 12, Hex(0x4d5f80),
              Align::centre);
    // The page's key line is laid over this one (page_title_keys.png, from y 548).
    if (page)
        Bilingual(cr, 430, 566, "F11: fullscreen", "全画面", 16, Hex(0x4d5f80), Align::centre);
    else
        Bilingual(cr, 430, 566, "Esc (hold): quit", "長押しで終了", 16, Hex(0x4d5f80),
                  Align::centre);
    return screen;
}

Surface HowToPlay() {
    Surface screen(kScreenWidth, kScreenHeight);
    Pen cr(screen);
    NightBackdrop(cr, kScreenWidth, kScreenHeight, 3);

    UseFont(cr, Font::serif_bold, 40);
    OutlinedText(cr, 400, 52, "How to play", Hex(0xeef4fc), Hex(0x0a1222), 5, Align::centre);
    UseFont(cr, Font::mincho, 20);
    SetColour(cr, Hex(0xa9bbd6));
    Text(cr, 400, 78, "遊び方", Align::centre);

    // Moving, and the player's own prints.
    LightPanel(cr, 20, 94, 760, 70);
    PrintTile(cr, Track::player, 32, 104, 50);
    Bilingual(cr, 98, 124, "Walk with W A S D or the arrow keys.", "WASD・矢印キーで移動", 16,
              kInkBlue);
    Bilingual(cr, 98, 150, "Read their tracks, listen for their steps (C: captions).",
              "足あとを読み、足音を聞こう（C：字幕）", 12, Hex(0x4d5f80));

    // The prey.
    LightPanel(cr, 20, 174, 760, 196);
    Bilingual(cr, 36, 198, "Catch prey: walk into them.", "獲物に触れて捕まえる", 16, kInkBlue);
    const struct {
        Track track;
        Beast beast;
        const char* name;
        const char* ja;
        const char* points;
    } prey[] = {{Track::chicken, Beast::chicken, "chicken", "ニワトリ", "+400"},
                {Track::rabbit, Beast::rabbit, "rabbit", "ウサギ", "+600"},
                {Track::mouse, Beast::mouse, "mouse", "ネズミ", "+700"},
                {Track::deer, Beast::deer, "deer", "シカ", "+1000"}};
    // Each column's left edge: the columns (tile, animal, texts) are 166 to 171 pixels wide
    // with their ink, and these leave 16 or 17 pixels before, between and after them.
    const double column_left[4] = {36, 224, 406, 594};
    for (int i = 0; i < 4; ++i) {
        const double x = column_left[i];
        PrintTile(cr, prey[i].track, x, 212, 100);
        DrawBeast(cr, prey[i].beast, x + 140, 246, 60);
        UseFont(cr, Font::sans_bold, 15);
        SetColour(cr, kInkBlue);
        Text(cr, x + 140, 296, prey[i].name, Align::centre);
        UseFont(cr, Font::mincho, 13);
        Text(cr, x + 140, 314, prey[i].ja, Align::centre);
        UseFont(cr, Font::sans_bold, 17);
        SetColour(cr, Hex(0x276b31));
        Text(cr, x + 140, 340, prey[i].points, Align::centre);
    }

    // The predators.
    LightPanel(cr, 20, 380, 760, 136);
    Bilingual(cr, 36, 404, "Keep away from predators: they follow your trail.", "天敵に注意", 16,
              Hex(0xa3271f));
    const struct {
        Track track;
        Beast beast;
        const char* name;
        const char* points;
    } enemies[] = {{Track::snake, Beast::snake, "snake  -1000", "ヘビ"},
                   {Track::wolf, Beast::wolf, "wolf  -800", "オオカミ"}};
    for (int i = 0; i < 2; ++i) {
        const double x = 36 + i * 250;
        PrintTile(cr, enemies[i].track, x, 416, 90);
        // Clear of the tile's frame: the widest label starts well right of it.
        DrawBeast(cr, enemies[i].beast, x + 152, 446, 54);
        UseFont(cr, Font::sans_bold, 15);
        SetColour(cr, Hex(0xa3271f));
        Text(cr, x + 152, 488, enemies[i].name, Align::centre);
        UseFont(cr, Font::mincho, 13);
        SetColour(cr, kInkBlue);
        Text(cr, x + 152, 505, enemies[i].points, Align::centre);
    }
    UseFont(cr, Font::sans, 13);
    SetColour(cr, kInkBlue);
    const double nx = 560;
    Text(cr, nx, 432, "A touch costs points and");
    Text(cr, nx, 448, "stuns you for 1 second;");
    Text(cr, nx, 464, "then you and every animal");
    Text(cr, nx, 480, "start over.");
    UseFont(cr, Font::mincho, 13);
    Text(cr, nx, 500, "触れると減点、1秒動けない");

    // Time and soil.
    LightPanel(cr, 20, 526, 760, 44);
    SoilPatch(cr, 32, 530, 36);
    Bilingual(cr, 80, 553, "120 seconds a game.  Trails break on bare soil.",
              "制限時間120秒・土の上に足あとは残らない", 14, kInkBlue);
    Bilingual(cr, 400, 591, "Z / Enter: back", "もどる", 15, Hex(0xa9bbd6), Align::centre);
    return screen;
}

Surface OptionsScreen() {
    Surface screen(kScreenWidth, kScreenHeight);
    Pen cr(screen);
    NightBackdrop(cr, kScreenWidth, kScreenHeight, 5);

    UseFont(cr, Font::serif_bold, 40);
    OutlinedText(cr, 400, 52, "Options", Hex(0xeef4fc), Hex(0x0a1222), 5, Align::centre);
    UseFont(cr, Font::mincho, 20);
    SetColour(cr, Hex(0xa9bbd6));
    Text(cr, 400, 78, "設定", Align::centre);

    // The settings, one row each; the game draws each value right of its label and marks the
    // chosen row (kOptionRows).
    LightPanel(cr, 20, 94, 760, kOptionRows.count * kOptionRows.step + 16);
    const struct {
        const char* en;
        const char* ja;
    } rows[] = {{"Music volume", "音楽の音量"},
                {"Effects volume", "効果音の音量"},
                {"Mute", "消音"},
                {"Fullscreen", "全画面"},
                {"Step captions", "足音の字幕"},
                {"Positional steps", "足音の方向"},
                {"Pause when the window loses focus", "非アクティブで一時停止"}};
    for (int i = 0; i < kOptionRows.count; ++i)
        Bilingual(cr, 40, kOptionRows.top + i * kOptionRows.step + 22, rows[i].en, rows[i].ja, 15,
                  kInkBlue);

    // The keys and the gamepad's buttons, for a player who looks here first.
    const double keys_top = 94 + kOptionRows.count * kOptionRows.step + 26;
    LightPanel(cr, 20, keys_top, 760, 566 - keys_top);
    Bilingual(cr, 36, keys_top + 22, "Keys", "キー操作", 15, kInkBlue);
    const char* lines[] = {
        "Title: Z, X or Enter start  ·  D daily hunt  ·  H how to play  ·  O options",
        "Game: W A S D or arrows walk  ·  P or Esc (tap) pause  ·  C step captions",
        "Result: T share the score  ·  U send a daily hunt to the board  ·  X, Z or Enter title",
        "Anywhere: M sound  ·  F11 or Alt+Enter fullscreen  ·  Esc (hold) quit",
        "Gamepad: d-pad or left stick walk  ·  A as Z  ·  B as X  ·  Y as T",
        "Gamepad: Start pause  ·  Back (hold) quit",
    };
    UseFont(cr, Font::sans, 13);
    SetColour(cr, Hex(0x4d5f80));
    for (size_t i = 0; i < std::size(lines); ++i) Text(cr, 36, keys_top + 46 + i * 24.0, lines[i]);

    Bilingual(cr, 400, 591,
              "Up / Down: choose  ·  Left / Right: change  ·  Enter: toggle  ·  Esc: back",
              "もどる", 13, Hex(0xa9bbd6), Align::centre);
    return screen;
}

void DrawIcon(cairo_t* cr, double size, bool noise) {
    constexpr double kArt = 128;  // the picture is laid out on 128 units and scaled
    cairo_scale(cr, size / kArt, size / kArt);
    RoundedRect(cr, 3, 3, kArt - 6, kArt - 6, 22);
    cairo_save(cr);
    cairo_clip(cr);
    if (noise) {
        const int pixels = static_cast<int>(size) < 64 ? 128 : static_cast<int>(size);
        PaintImage(cr, SnowField(pixels, pixels, 77), 0, 0, kArt / pixels);
    } else {
        // Noise would be a picture inside the drawing.
        cairo_pattern_t* snow = cairo_pattern_create_linear(0, 0, kArt, kArt);
        cairo_pattern_add_color_stop_rgb(snow, 0, 0.97, 0.98, 1.0);
        cairo_pattern_add_color_stop_rgb(snow, 1, 0.84, 0.89, 0.96);
        cairo_set_source(cr, snow);
        cairo_paint(cr);
        cairo_pattern_destroy(snow);
    }
    // A wolf's paw, flat and dark, with a pale shadow: it reads as a print even at 16 pixels.
    cairo_translate(cr, kArt / 2 - 62, kArt / 2 - 64);
    cairo_scale(cr, 2.5, 2.5);
    cairo_translate(cr, 0.8, 1.2);
    SetColour(cr, Hex(0x9fb2cc));
    DrawPrintShape(cr, Track::wolf);
    cairo_translate(cr, -0.8, -1.2);
    SetColour(cr, Hex(0x24406c));
    DrawPrintShape(cr, Track::wolf);
    cairo_restore(cr);
    RoundedRect(cr, 3, 3, kArt - 6, kArt - 6, 22);
    SetColour(cr, Hex(0x1b2a47));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

Surface Icon(int size) {
    // Drawn large and scaled down, so the small icons stay smooth.
    const int big = 128;
    Surface art(big, big);
    {
        Pen cr(art);
        DrawIcon(cr, big, true);
    }
    Surface icon(size, size);
    Pen cr(icon);
    PaintSurface(cr, art, 0, 0, static_cast<double>(size) / big);
    return icon;
}

}  // namespace pictures
