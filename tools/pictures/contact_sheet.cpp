// SPDX-License-Identifier: MIT
// One sheet with every picture of the staging folder, for review: transparency shown on a
// checkerboard, cells outlined, the points the game anchors to marked in red.
//   frostmere_contact_sheet OUT.png [STAGING_DIR]
#include <algorithm>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "canvas.h"
#include "layout.h"
#include "ui.h"

namespace pictures {
namespace {

// Positions and sizes are in the picture's own pixels; DrawMarks multiplies them by the item's
// scale.
struct Mark {
    enum Kind { cross, circle, box } kind;
    double x, y, w = 0, h = 0;  // circle: w is the radius; box: w x h from (x, y)
};

struct Item {
    std::string path;
    // Enlargement on the sheet; the file itself is read at its own size.
    double scale;
    int cell = 0;  // square cells side by side, outlined
    std::vector<Mark> marks;
};

// Lists the pictures in the order they appear on the sheet, with paths relative to the staging
// folder. The marks come from the shared layout constants, so a picture that has drifted from its
// layout shows up against them.
std::vector<Item> Items() {
    std::vector<Item> items;
    for (const char* name : {"player", "chicken", "rabbit", "mouse", "deer", "snake", "wolf"}) {
        // Four cells side by side, with a cross at the centre of each.
        Item item{std::string("image/footprint/") + name + ".png", 2, kFootprintCell, {}};
        for (int i = 0; i < 4; ++i)
            item.marks.push_back(
                {Mark::cross, i * kFootprintCell + kFootprintCell / 2.0, kFootprintCell / 2.0});
        items.push_back(item);
    }
    Item player{"image/player.png", 2, kPlayerCell, {}};
    for (int i = 0; i < 4; ++i)
        player.marks.push_back({Mark::cross, i * kPlayerCell + kPlayerFeet.x, kPlayerFeet.y});
    items.push_back(player);
    const struct {
        const char* path;
        FeatureLayout layout;
    } features[] = {{"image/object/tree.png", kTree},
                    {"image/object/stone.png", kStone},
                    {"image/object/pipe.png", kPipe}};
    // The cross and the circle share the foot point, so the circle shows the layout's radius
    // around it.
    for (const auto& f : features) {
        items.push_back({f.path,
                         2,
                         0,
                         {{Mark::cross, f.layout.foot.x, f.layout.foot.y},
                          {Mark::circle, f.layout.foot.x, f.layout.foot.y, f.layout.radius}}});
    }
    items.push_back({"image/unsnow.png",
                     1,
                     0,
                     {{Mark::circle, kUnsnowSize / 2.0, kUnsnowSize / 2.0, kUnsnowSize / 2.0}}});
    Item clumps{"image/snow_clumps.png", 4, kClumpCell, {}};
    for (int i = 0; i < 4; ++i)
        clumps.marks.push_back(
            {Mark::circle, i * kClumpCell + kClumpCell / 2.0, kClumpCell / 2.0, kClumpRadius});
    items.push_back(clumps);
    items.push_back({"image/map.png", 2, 0, {}});
    for (const char* icon : {"image/icon64.png", "image/icon32.png", "image/icon16.png"})
        items.push_back({icon, 2, 0, {}});
    items.push_back({"image/gameback.png", 1, 0, {}});
    Item frame{"image/UI/UI.png", 1, 0, {}};
    // The right and bottom edges are inclusive, hence the added 1: a field from 10 to 19 is 10
    // pixels wide.
    frame.marks.push_back({Mark::box, kFieldLeft, kFieldTop, kFieldRight - kFieldLeft + 1.0,
                           kFieldBottom - kFieldTop + 1.0});
    frame.marks.push_back({Mark::box, 390 + kFieldLeft, 10 + kFieldTop, kMapSize, kMapSize});
    frame.marks.push_back({Mark::cross, kTimerText.x, kTimerText.y});
    frame.marks.push_back({Mark::cross, kScoreText.x, kScoreText.y});
    for (const Point& p : kCounterText) frame.marks.push_back({Mark::cross, p.x, p.y});
    items.push_back(frame);
    Item result{"image/UI/result_UI.png", 1, 0, {}};
    for (double x : kResultCounterX) result.marks.push_back({Mark::cross, x, kResultCounterY});
    result.marks.push_back({Mark::cross, kResultScoreText.x, kResultScoreText.y});
    result.marks.push_back({Mark::cross, kResultBestText.x, kResultBestText.y});
    items.push_back(result);
    items.push_back({"image/title.png", 1, 0, {}});
    items.push_back({"image/how_to_play.png", 1, 0, {}});
    return items;
}

// Paints the light ground, then fills every other square in a darker tone. The squares are 8 sheet
// pixels whatever the picture's scale, and the clip trims those that reach past the edge.
void Checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetColour(cr, Hex(0xc9d0d9));
    cairo_paint(cr);
    SetColour(cr, Hex(0xaab3bf));
    for (int j = 0; j * 8 < h; ++j)
        for (int i = (j % 2); i * 8 < w; i += 2) cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
    cairo_fill(cr);
    cairo_restore(cr);
}

// (x, y) is the picture's top left corner on the sheet. Scaling is done by hand here, not by
// Cairo's matrix, so lines stay one pixel wide and crosses 12 pixels across at any scale.
void DrawMarks(cairo_t* cr, const Item& item, const Surface& pic, double x, double y) {
    const double s = item.scale;
    cairo_set_line_width(cr, 1);
    if (item.cell > 0) {
        SetColour(cr, Hex(0xd0208f));
        for (int cx = 0; cx < pic.Width(); cx += item.cell)
            cairo_rectangle(cr, x + cx * s + 0.5, y + 0.5, item.cell * s - 1, pic.Height() * s - 1);
        cairo_stroke(cr);
    }
    SetColour(cr, Hex(0xe01010));
    for (const Mark& m : item.marks) {
        const double mx = x + m.x * s;
        const double my = y + m.y * s;
        switch (m.kind) {
            case Mark::cross:
                cairo_move_to(cr, mx - 6, my);
                cairo_line_to(cr, mx + 6, my);
                cairo_move_to(cr, mx, my - 6);
                cairo_line_to(cr, mx, my + 6);
                break;
            case Mark::circle:
                cairo_new_sub_path(cr);
                cairo_arc(cr, mx, my, m.w * s, 0, 2 * std::numbers::pi);
                break;
            case Mark::box:
                cairo_rectangle(cr, mx + 0.5, my + 0.5, m.w * s - 1, m.h * s - 1);
                break;
        }
        // Stroking also clears the path, so each mark starts afresh.
        cairo_stroke(cr);
    }
}

}  // namespace
}  // namespace pictures

// Works in two passes: the first reads the pictures and places them in rows, which gives the
// sheet's height, and the second draws them. Returns 2 for wrong arguments, and 1 when the sheet
// cannot be written or a picture is missing.
int main(int argc, char** argv) {
    using namespace pictures;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.png [STAGING_DIR]\n", argv[0]);
        return 2;
    }
    const std::string staging = argc == 3 ? argv[2] : FROSTMERE_STAGING_DIR;
    const double sheet_width = 1660;
    const double gap = 16;
    const double label = 18;
    struct Placed {
        Item item;
        Surface pic;
        double x, y;
    };
    std::vector<Placed> placed;
    double x = gap, y = gap, row_height = 0;
    int missing = 0;
    // Captions are measured on a scratch surface before the sheet's size is known.
    Surface scratch(1, 1);
    Pen measure(scratch);
    // Has to match the font of the drawing pass, or the measured widths would not fit the
    // captions.
    UseFont(measure, Font::sans, 12);
    for (Item& item : Items()) {
        Surface pic = Surface::ReadPng(staging + "/" + item.path);
        // The zeros reserve room for sizes of up to four digits, before the real caption is built.
        const double caption = TextWidth(measure, item.path + "  0000 x 0000");
        // A missing picture has size 0, so it still gets a place as wide as its caption and as
        // high as the label.
        const double w = std::max(pic.Width() * item.scale, caption);
        const double h = pic.Height() * item.scale + label;
        if (!pic.get()) ++missing;
        // With the right limit at 1660 - 16 = 1644, an item 700 wide at x = 1000 would end at 1700
        // and goes to the next row. The test x > gap keeps an item too wide for any row from
        // leaving an empty row before it.
        if (x + w > sheet_width - gap && x > gap) {
            x = gap;
            y += row_height + gap;
            row_height = 0;
        }
        // pic is empty after the move, so its size and the missing count are taken before.
        placed.push_back({item, std::move(pic), x, y});
        x += w + gap;
        row_height = std::max(row_height, h);
    }
    Surface sheet(static_cast<int>(sheet_width), static_cast<int>(y + row_height + gap));
    Pen cr(sheet);
    SetColour(cr, Hex(0xf4f6f9));
    cairo_paint(cr);
    for (const Placed& p : placed) {
        UseFont(cr, Font::sans, 12);
        SetColour(cr, Hex(0x202830));
        const std::string caption =
            p.item.path + (p.pic.get() ? "  " + std::to_string(p.pic.Width()) + " x " +
                                             std::to_string(p.pic.Height())
                                       : "  MISSING");
        Text(cr, p.x, p.y + 13, caption);
        // A missing picture keeps only its caption, as there is no surface to paint.
        if (!p.pic.get()) continue;
        const double py = p.y + label;
        Checkerboard(cr, p.x, py, p.pic.Width() * p.item.scale, p.pic.Height() * p.item.scale);
        cairo_save(cr);
        // Moved before scaling, so that the offset counts in sheet pixels.
        cairo_translate(cr, p.x, py);
        cairo_scale(cr, p.item.scale, p.item.scale);
        cairo_set_source_surface(cr, p.pic.get(), 0, 0);
        // Keeps enlarged pixels as hard squares. The filter belongs to the current source, so it
        // is set after the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        // Undone before DrawMarks, which applies the scale itself and would otherwise scale twice.
        cairo_restore(cr);
        DrawMarks(cr, p.item, p.pic, p.x, py);
    }
    if (!sheet.WritePng(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // The sheet is already written by now, with the gaps captioned; the exit code still reports
    // failure.
    if (missing > 0)
        std::fprintf(stderr, "%d pictures missing from %s\n", missing, staging.c_str());
    return missing > 0 ? 1 : 0;
}
