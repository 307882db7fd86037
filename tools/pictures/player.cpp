// SPDX-License-Identifier: MIT
#include "player.h"

#include <cmath>
#include <numbers>

#include "layout.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;

const Rgba kOutline = Hex(0x2a1c1a);
// A hunter's loden parka with a grey fur ruff: winter clothes, not a costume.
const Rgba kCoat = Hex(0x4f6b43);
const Rgba kCoatShade = Hex(0x2f452c);
const Rgba kCoatLight = Hex(0x718f5f);
const Rgba kFur = Hex(0xd9d2c4);
const Rgba kFurShade = Hex(0x9d9282);
const Rgba kSkin = Hex(0xf2c9a2);
const Rgba kBoot = Hex(0x4a3124);
const Rgba kWood = Hex(0x8a5a2b);
const Rgba kBelt = Hex(0x3b2a20);

// Fills the current path with a light-from-the-upper-left gradient, then outlines it.
void Shaded(cairo_t* cr, const Rgba& light, const Rgba& dark, double x0, double y0, double x1,
            double y1, double outline = 1.0) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, outline);
    cairo_stroke(cr);
}

void Flat(cairo_t* cr, const Rgba& c, double outline = 1.0) {
    SetColour(cr, c);
    if (outline <= 0) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, outline);
    cairo_stroke(cr);
}

// A fur trim: a ring of small overlapping tufts along an ellipse.
void FurRing(cairo_t* cr, double x, double y, double rx, double ry, double from, double to) {
    const int tufts = 22;
    for (int i = 0; i <= tufts; ++i) {
        const double a = from + (to - from) * i / tufts;
        EllipsePath(cr, x + std::cos(a) * rx, y + std::sin(a) * ry, 2.4, 2.4);
    }
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(x - rx, y - ry, x + rx, y + ry);
    cairo_pattern_add_color_stop_rgb(g, 0, kFur.r, kFur.g, kFur.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kFurShade.r, kFurShade.g, kFurShade.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void Shadow(cairo_t* cr) {
    // Dark and nearly neutral, so it only darkens what is under it: blue-grey on snow, deeper
    // brown on soil.
    EllipsePath(cr, 1, 0, 15, 5);
    SetColour(cr, Hex(0x141c30, 0.27));
    cairo_fill(cr);
}

// The coat, a bell from the shoulders to the fur hem, for a body `half` wide at the shoulders.
void Coat(cairo_t* cr, double half, double hem_half) {
    cairo_move_to(cr, -half, -31);
    cairo_curve_to(cr, -half - 1, -22, -hem_half - 1, -12, -hem_half, -7);
    cairo_line_to(cr, hem_half, -7);
    cairo_curve_to(cr, hem_half + 1, -12, half + 1, -22, half, -31);
    cairo_curve_to(cr, half * 0.5, -34, -half * 0.5, -34, -half, -31);
    cairo_close_path(cr);
    Shaded(cr, kCoatLight, kCoatShade, -half, -34, half, -7);
    // Fur along the hem.
    cairo_move_to(cr, -hem_half - 0.5, -9.5);
    cairo_curve_to(cr, -hem_half / 2, -6.5, hem_half / 2, -6.5, hem_half + 0.5, -9.5);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 5.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, kFur);
    cairo_set_line_width(cr, 3.4);
    cairo_stroke(cr);
    // Belt.
    cairo_rectangle(cr, -half - 0.5, -20.5, 2 * half + 1, 3);
    Flat(cr, kBelt, 0);
}

void Boots(cairo_t* cr, int direction) {
    if (direction == 0 || direction == 2) {
        for (double side : {-1.0, 1.0}) {
            cairo_move_to(cr, side * 1.2, -10);
            cairo_line_to(cr, side * 7.2, -10);
            cairo_curve_to(cr, side * 7.6, -4, side * 7.8, 1, side * 5, 1.2);
            cairo_line_to(cr, side * 1.6, 1.2);
            cairo_curve_to(cr, side * 0.8, 1, side * 0.8, -4, side * 1.2, -10);
            cairo_close_path(cr);
            Shaded(cr, Hex(0x6a4634), kBoot, -8, -10, 8, 2);
        }
        return;
    }
    // In profile (facing right; left is mirrored): one boot ahead, one behind, toes forward.
    const double steps[][2] = {{-6, -1.2}, {3, 0}};
    for (const auto& s : steps) {
        cairo_move_to(cr, s[0] - 3, -11);
        cairo_line_to(cr, s[0] + 3, -11);
        cairo_curve_to(cr, s[0] + 3.5, -5, s[0] + 9, -4, s[0] + 9, s[1]);
        cairo_line_to(cr, s[0] - 3.5, s[1]);
        cairo_close_path(cr);
        Shaded(cr, Hex(0x6a4634), kBoot, s[0] - 4, -11, s[0] + 9, 0);
    }
}

void Mitten(cairo_t* cr, double x, double y) {
    EllipsePath(cr, x, y, 3.2, 3.0);
    Flat(cr, Hex(0x4a5d7a));
}

void Sleeve(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 7.6);
    cairo_stroke_preserve(cr);
    SetColour(cr, kCoatShade);
    cairo_set_line_width(cr, 5.6);
    cairo_stroke_preserve(cr);
    SetColour(cr, kCoat);
    cairo_set_line_width(cr, 3.2);
    cairo_stroke(cr);
}

// A short bow: an arc of wood with its string, from (x, y0) to (x, y1) bulging by `bulge`.
void Bow(cairo_t* cr, double x0, double y0, double x1, double y1, double bulge_x, double bulge_y) {
    const double mx = (x0 + x1) / 2 + bulge_x;
    const double my = (y0 + y1) / 2 + bulge_y;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, Hex(0xe8e0d0, 0.9));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, mx, my, mx, my, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 3.6);
    cairo_stroke_preserve(cr);
    SetColour(cr, kWood);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

void Quiver(cairo_t* cr, double x, double y, double turn) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    // Fletchings stick out of the top.
    for (double fx : {-2.2, 0.2, 2.4}) {
        cairo_move_to(cr, fx, -9);
        cairo_line_to(cr, fx - 1.4, -14.5);
        cairo_line_to(cr, fx + 1.4, -14.5);
        cairo_close_path(cr);
        Flat(cr, Hex(0xe9edf2), 0.8);
    }
    cairo_rectangle(cr, -4, -10, 8, 17);
    Shaded(cr, Hex(0xa8743f), Hex(0x5e3b1c), -4, -10, 4, 7);
    cairo_restore(cr);
}

void HoodFront(cairo_t* cr) {
    EllipsePath(cr, 0, -40, 12.5, 11.5);
    Shaded(cr, kCoatLight, kCoatShade, -10, -50, 10, -30);
    FurRing(cr, 0, -38.5, 8.0, 8.2, 0, 2 * kPi);
    EllipsePath(cr, 0, -38.5, 6.4, 6.6);
    Flat(cr, kSkin, 0);
    // Cheeks, eyes, a little mouth.
    EllipsePath(cr, -3.4, -36.2, 1.6, 1.1);
    EllipsePath(cr, 3.4, -36.2, 1.6, 1.1);
    SetColour(cr, Hex(0xe88a7a, 0.7));
    cairo_fill(cr);
    EllipsePath(cr, -2.4, -39.2, 0.9, 1.3);
    EllipsePath(cr, 2.4, -39.2, 0.9, 1.3);
    SetColour(cr, Hex(0x2a1c1a));
    cairo_fill(cr);
    cairo_move_to(cr, -1.2, -35.2);
    cairo_curve_to(cr, -0.4, -34.4, 0.4, -34.4, 1.2, -35.2);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
}

void HoodBack(cairo_t* cr) {
    EllipsePath(cr, 0, -40, 12.5, 11.5);
    Shaded(cr, kCoatLight, kCoatShade, -10, -50, 10, -30);
    // The hood's seam and its point.
    cairo_move_to(cr, 0, -51);
    cairo_curve_to(cr, 1, -44, 1, -36, 0, -30);
    SetColour(cr, Hex(0x22331f, 0.8));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void HoodSide(cairo_t* cr) {
    EllipsePath(cr, -1, -40, 11.5, 11.5);
    Shaded(cr, kCoatLight, kCoatShade, -10, -50, 10, -30);
    // The face looks out to the right from inside the fur.
    FurRing(cr, 6.5, -38.5, 4.6, 7.6, -kPi / 2, 3 * kPi / 2);
    EllipsePath(cr, 7.4, -38.4, 3.8, 5.6);
    Flat(cr, kSkin, 0);
    EllipsePath(cr, 11.0, -37.8, 1.6, 1.4);  // nose
    Flat(cr, kSkin, 0.7);
    EllipsePath(cr, 8.6, -40.2, 0.8, 1.2);
    SetColour(cr, Hex(0x2a1c1a));
    cairo_fill(cr);
    EllipsePath(cr, 7.2, -36.4, 1.4, 1.0);
    SetColour(cr, Hex(0xe88a7a, 0.7));
    cairo_fill(cr);
}

void Pose(cairo_t* cr, int direction) {
    Shadow(cr);
    switch (direction) {
        case 0:  // walking away: the back, with the quiver and the bow slung across it
            Boots(cr, 0);
            Sleeve(cr, -11, -29, -14.5, -16);
            Sleeve(cr, 11, -29, 14.5, -16);
            Mitten(cr, -14.8, -14.5);
            Mitten(cr, 14.8, -14.5);
            Coat(cr, 11, 14);
            Bow(cr, -11, -18, 12, -48, -5, -6);
            HoodBack(cr);
            // The quiver rides on the back, its arrows up past the right shoulder.
            Quiver(cr, 8, -25, 0.35);
            break;
        case 2:  // toward the viewer: the bow shows over a shoulder
            Bow(cr, -13, -52, 14, -20, 5, -7);
            Boots(cr, 2);
            Coat(cr, 11, 14);
            // The quiver strap across the chest.
            cairo_move_to(cr, -9, -32);
            cairo_line_to(cr, 9, -17);
            SetColour(cr, kBelt);
            cairo_set_line_width(cr, 2.2);
            cairo_stroke(cr);
            // Toggles down the front.
            for (double ty : {-27.0, -15.0}) {
                cairo_rectangle(cr, -1.6, ty - 0.8, 3.2, 1.6);
                Flat(cr, kFur, 0.5);
            }
            Sleeve(cr, -11, -29, -14.5, -16);
            Sleeve(cr, 11, -29, 14.5, -16);
            Mitten(cr, -14.8, -14.5);
            Mitten(cr, 14.8, -14.5);
            HoodFront(cr);
            break;
        default:  // in profile, facing right (left is drawn mirrored): bow held ahead
            Quiver(cr, -9, -28, -0.3);
            Boots(cr, 3);
            Coat(cr, 8.5, 11);
            HoodSide(cr);
            Bow(cr, 12, -50, 12, -10, 7, 0);
            Sleeve(cr, 1, -30, 9, -20);
            Mitten(cr, 11, -19.5);
            break;
    }
}

}  // namespace

void DrawHunter(cairo_t* cr, int direction) {
    cairo_save(cr);
    if (direction == 1) cairo_scale(cr, -1, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Pose(cr, direction);
    cairo_restore(cr);
}

Surface PlayerStrip() {
    Surface strip(4 * kPlayerCell, kPlayerCell);
    Pen cr(strip);
    for (int direction = 0; direction < 4; ++direction) {
        cairo_save(cr);
        cairo_translate(cr, direction * kPlayerCell + kPlayerFeet.x, kPlayerFeet.y);
        DrawHunter(cr, direction);
        cairo_restore(cr);
    }
    return strip;
}

}  // namespace pictures
