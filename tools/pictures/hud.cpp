// SPDX-License-Identifier: MIT
#include <numbers>
#include <string>

#include "animals.h"
#include "layout.h"
#include "layout_log.h"
#include "scenery.h"
#include "screens.h"
#include "ui.h"

namespace pictures {
namespace {

const Beast kPrey[4] = {Beast::chicken, Beast::rabbit, Beast::mouse, Beast::deer};
const char* const kPreyName[4] = {"chicken", "rabbit", "mouse", "deer"};
const char* const kPreyNameJa[4] = {"ニワトリ", "ウサギ", "ネズミ", "シカ"};
const int kPreyPoints[4] = {400, 600, 700, 1000};

// Where the game's five characters in HUD font 50 ("01:59", "00000") put ink, relative to the
// point it writes them at, as measured in the game's window: x 3 to 121, y 6 to 42.
constexpr double kInkLeft = 3, kInkRight = 121, kInkTop = 6, kInkBottom = 42;

// The ink of five digits the game writes at `at` in its Mincho face at `size` pixels: the HUD
// font's measure, scaled.
Box GameDigits(const Point& at, double size) {
    const double k = size / 50;
    return {at.x + k * kInkLeft, at.y + k * kInkTop, at.x + k * kInkRight, at.y + k * kInkBottom};
}

// The timer's box sits on the play field's edge: the digits reach down to within three
// pixels of the field, so the box has no bottom border and the field's dark edge is its
// floor; three pixels of dark above the digits too, and eight at each side.
void TimerBox(cairo_t* cr) {
    const double left = kTimerText.x + kInkLeft - 8.75, right = kTimerText.x + kInkRight + 8.75;
    const double top = kTimerText.y + kInkTop - 3.75, floor = kFieldTop;
    const double r = 7;
    cairo_new_path(cr);
    cairo_move_to(cr, left, floor);
    cairo_arc(cr, left + r, top + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_arc(cr, right - r, top + r, r, 1.5 * std::numbers::pi, 2 * std::numbers::pi);
    cairo_line_to(cr, right, floor);
    SetColour(cr, Hex(0x070c18));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x5d7398, 0.9));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

}  // namespace

Surface Frame(bool page) {
    Surface frame(kScreenWidth, kScreenHeight);
    Pen cr(frame);
    LogGameText(GameDigits(kTimerText, 50), "time");
    LogGameText(GameDigits(kScoreText, 50), "score");
    NightBackdrop(cr, kScreenWidth, kScreenHeight, 1);

    // A frosted border around the play field (drawn outside it; the hole is cut last).
    const double fw = kFieldRight - kFieldLeft + 1;
    const double fh = kFieldBottom - kFieldTop + 1;
    RoundedRect(cr, kFieldLeft - 6, kFieldTop - 6, fw + 12, fh + 12, 6);
    SetColour(cr, Hex(0xb9cbe3));
    cairo_fill(cr);
    cairo_rectangle(cr, kFieldLeft - 2, kFieldTop - 2, fw + 4, fh + 4);
    SetColour(cr, Hex(0x2a3c5e));
    cairo_fill(cr);

    // Timer: a dark badge under the game's yellow digits; the label beside it.
    TimerBox(cr);
    Bilingual(cr, kTimerText.x + 150, 38, "TIME", "", 15, kFrost);
    UseFont(cr, Font::mincho, 14);
    SetColour(cr, Hex(0xa9bbd6));
    Text(cr, kTimerText.x + 150, 56, "のこり時間");

    // The name of the game above the right-hand column.
    UseFont(cr, Font::serif_bold, 34);
    OutlinedText(cr, 672, 50, "Frostmere", Hex(0xeef4fc), Hex(0x0a1222), 4, Align::centre);

    // Catch counters: the animal just left of where the game writes "x3".
    LightPanel(cr, 560, 76, 232, 204);
    for (int i = 0; i < 4; ++i) {
        const Point p = kCounterText[i];
        DrawBeast(cr, kPrey[i], p.x - 24, p.y + 12, 40);
        UseFont(cr, Font::sans_bold, 10.5);
        SetColour(cr, kInkBlue);
        Text(cr, p.x - 24, p.y + 48, kPreyName[i], Align::centre);
        UseFont(cr, Font::sans, 10);
        SetColour(cr, Hex(0x4d5f80));
        Text(cr, p.x - 24, p.y + 60, std::to_string(kPreyPoints[i]), Align::centre);
    }
    UseFont(cr, Font::mincho, 13);
    SetColour(cr, Hex(0x4d5f80));
    Text(cr, 676, 94, "つかまえた獲物", Align::centre);

    // What to look for: the prints of the two hunters that hunt you.
    LightPanel(cr, 560, 290, 232, 204);
    Bilingual(cr, 676, 311, "BEWARE", "危険", 15, Hex(0xa3271f), Align::centre);
    const struct {
        Track track;
        Beast beast;
        const char* name;
        const char* points;
    } enemies[] = {{Track::snake, Beast::snake, "snake", "-1000"},
                   {Track::wolf, Beast::wolf, "wolf", "-800"}};
    for (int i = 0; i < 2; ++i) {
        const double x = 576 + i * 110;
        PrintTile(cr, enemies[i].track, x + 22, 322, 50);
        DrawBeast(cr, enemies[i].beast, x + 47, 403, 44);
        UseFont(cr, Font::sans_bold, 13);
        SetColour(cr, kInkBlue);
        Text(cr, x + 47, 446, enemies[i].name, Align::centre);
        SetColour(cr, Hex(0xa3271f));
        Text(cr, x + 47, 463, enemies[i].points, Align::centre);
    }
    UseFont(cr, Font::mincho, 12);
    SetColour(cr, Hex(0x4d5f80));
    Text(cr, 676, 484, "触れると1秒動けない", Align::centre);

    // Score: dark badge for the game's gold digits, centred on them.
    const double score_left = kScoreText.x + kInkLeft - 14.75;
    Bilingual(cr, score_left + 4, 512, "SCORE", "スコア", 13, kFrost);
    DarkPanel(cr, score_left, kScoreText.y + kInkTop - 10.75, kInkRight - kInkLeft + 29.5,
              kInkBottom - kInkTop + 21.5);

    // Keys along the bottom edge, under the play field.
    Bilingual(cr, kFieldLeft, 590, "WASD / arrows: walk", "移動", 12, Hex(0xa9bbd6));
    if (page)
        Bilingual(cr, kFieldRight, 590, "P: pause", "一時停止", 12, Hex(0xa9bbd6), Align::right);
    else
        // As narrow as the page's line laid over it (page_frame_keys.png, 200 pixels).
        Bilingual(cr, kFieldRight, 590, "Esc: pause · hold: quit", "", 12, Hex(0xa9bbd6),
                  Align::right);

    // The play field shows through here.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, kFieldLeft, kFieldTop, fw, fh);
    cairo_fill(cr);
    return frame;
}

Surface ResultScreen() {
    Surface screen(kScreenWidth, kScreenHeight);
    Pen cr(screen);
    LogGameText(GameDigits(kResultScoreText, 130), "score");
    LogGameText(GameDigits(kResultBestText, 70), "best");
    NightBackdrop(cr, kScreenWidth, kScreenHeight, 2);

    UseFont(cr, Font::serif_bold, 46);
    OutlinedText(cr, 400, 70, "Result", Hex(0xeef4fc), Hex(0x0a1222), 5, Align::centre);
    UseFont(cr, Font::mincho, 22);
    SetColour(cr, Hex(0xa9bbd6));
    Text(cr, 400, 98, "結果", Align::centre);

    // Catches: each animal centred over the count the game writes under it ("x3": its ink
    // runs from 1 to 48 pixels right of where it is written, in result font 50).
    LightPanel(cr, 120, 112, 660, 166);
    for (int i = 0; i < 4; ++i) {
        const double x = kResultCounterX[i] + 25;
        DrawBeast(cr, kPrey[i], x, 177, 58);
        Bilingual(cr, x, 134, kPreyName[i], kPreyNameJa[i], 12, kInkBlue, Align::centre);
    }

    // A strip of snow between the catches and the scores: the hunter's trail following a
    // deer's, crisp at 1:1 like the game's own prints.
    const double band_top = 298, band_height = 62;
    PaintImage(cr, SnowField(kScreenWidth, static_cast<int>(band_height), 5), 0, band_top);
    const double mid = band_top + band_height / 2;
    Trail(cr, Track::player, 3, 60, mid, 56, 0, 8, 0.3);
    Trail(cr, Track::deer, 3, 540, mid, 62, 0, 4, 0.8);
    for (double y : {band_top, band_top + band_height}) {
        cairo_rectangle(cr, 0, y - 1, kScreenWidth, 2);
        SetColour(cr, kPanelLine);
        cairo_fill(cr);
    }

    // Best score on the left, score on the right, each on a dark ground for the gold digits;
    // the two panels share their top and bottom, and their labels a baseline.
    // (Above the best panel, the game writes the day's best of a daily hunt.)
    DarkPanel(cr, kResultBestText.x - 18, 408, 232, 146);
    Bilingual(cr, kResultBestText.x - 4, 430, "BEST", "ハイスコア", 16, kFrost);
    DarkPanel(cr, kResultScoreText.x - 20, 408, 430, 146);
    Bilingual(cr, kResultScoreText.x - 4, 430, "SCORE", "スコア", 20, kFrost);

    Bilingual(cr, 400, 584, "T: share your score", "Tキーでシェア", 15, Hex(0xa9bbd6),
              Align::right);
    Bilingual(cr, 430, 584, "Z / X / Enter: title", "タイトルへ", 15, Hex(0xa9bbd6));
    return screen;
}

}  // namespace pictures
