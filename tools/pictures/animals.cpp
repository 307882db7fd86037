// SPDX-License-Identifier: MIT
#include "animals.h"

#include <cmath>
#include <numbers>

#include "canvas.h"
#include "layout_log.h"

namespace pictures {
namespace {

// Draws six animals as Cairo vector art and renders them on request as a four-direction strip or a
// single icon. Each animal is a stack of shapes painted back to front, so the order of the calls
// decides what covers what. Shapes are built as the current path, which the painting helpers then
// use up. DrawBeast is the way in: it gives LogArt a callback for the drawing, then draws through
// the same DrawPlaced, which fits the shared box to the wanted place and size.
constexpr double kPi = std::numbers::pi;
const Rgba kInk = Hex(0x2a1f1c);

// Fill with a gradient lit from the upper left, then ink the outline.
void Paint(cairo_t* cr, const Rgba& light, const Rgba& dark, double line = 1.6) {
    double x0, y0, x1, y1;
    // The gradient runs between opposite corners of the shape's own bounding box, so each shape
    // gets the full range from light to dark. The chicken's body, centred on (0, 2) with radii
    // 11.5 and 9.5, is shaded from about (-11.5, -7.5) to (11.5, 11.5).
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    // Keeps the path for the outline below; the final stroke clears it, so the next shape starts
    // afresh.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this drops only ours.
    cairo_pattern_destroy(g);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

// Fills without an outline and clears the path; meant for marks too small to carry an ink edge.
void Fill(cairo_t* cr, const Rgba& c) {
    SetColour(cr, c);
    cairo_fill(cr);
}

// The round cap stays set on the context after this returns. Deer and Wolf rely on that for their
// near legs, which set no cap of their own.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Rgba& c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void Eye(cairo_t* cr, double x, double y, double r) {
    EllipsePath(cr, x, y, r, r);
    Fill(cr, kInk);
    // The highlight sits up and to the left to agree with the light in Paint. Its far edge is
    // about 0.85 r from the centre, so it stays inside the eye.
    EllipsePath(cr, x - r * 0.35, y - r * 0.35, r * 0.35, r * 0.35);
    Fill(cr, Hex(0xffffff));
}

// All drawn in a box from -20 to 20, facing right.

void Chicken(cairo_t* cr) {
    // Legs start at y 9, above the body's lower edge near 11.4, so the body painted later hides
    // their tops.
    for (double lx : {-2.0, 3.0}) {
        Line(cr, lx, 9, lx - 1, 17, 2.0, Hex(0xd9822b));
        Line(cr, lx - 1, 17, lx + 3, 17.5, 1.6, Hex(0xd9822b));
    }
    // Tail feathers, body, wing.
    cairo_move_to(cr, -9, 2);
    cairo_curve_to(cr, -15, -2, -17, -10, -14, -14);
    cairo_curve_to(cr, -11, -8, -8, -6, -4, -4);
    cairo_close_path(cr);
    Paint(cr, Hex(0xffffff), Hex(0xd7d0c4));
    EllipsePath(cr, 0, 2, 11.5, 9.5);
    Paint(cr, Hex(0xffffff), Hex(0xd9d1c3));
    cairo_move_to(cr, -6, 0);
    cairo_curve_to(cr, -2, -3, 5, -1, 4, 4);
    cairo_curve_to(cr, 1, 7, -5, 6, -6, 0);
    cairo_close_path(cr);
    Paint(cr, Hex(0xf1ebe0), Hex(0xc8bfae), 1.1);
    // Head with comb, wattle and beak.
    cairo_move_to(cr, 7, -13);
    // With y pointing down, the arc from pi to 2 pi is the upper half of a circle. Centres at 8.5,
    // 11.1 and 13.7 with radius 1.8 overlap slightly, and cairo_arc joins each bump to the last
    // with a straight line.
    for (int i = 0; i < 3; ++i) cairo_arc(cr, 8.5 + i * 2.6, -14.2, 1.8, kPi, 2 * kPi);
    cairo_line_to(cr, 14, -12);
    cairo_close_path(cr);
    Paint(cr, Hex(0xe8443a), Hex(0xb0241e), 1.0);
    EllipsePath(cr, 15.2, -5.5, 1.6, 2.4);
    Paint(cr, Hex(0xe8443a), Hex(0xb0241e), 0.9);
    // The head goes over the lower edge of the comb and the inner side of the wattle, which makes
    // them look attached; the beak then goes over the head.
    EllipsePath(cr, 10.5, -8.5, 5.5, 5.5);
    Paint(cr, Hex(0xffffff), Hex(0xdcd4c6));
    cairo_move_to(cr, 15.2, -10);
    cairo_line_to(cr, 19.5, -8.4);
    cairo_line_to(cr, 15.2, -6.8);
    cairo_close_path(cr);
    Paint(cr, Hex(0xf4b83a), Hex(0xd18b1c), 0.9);
    Eye(cr, 12, -9.5, 1.1);
}

void Rabbit(cairo_t* cr) {
    const Rgba fur = Hex(0xc9b49a);
    const Rgba fur_dark = Hex(0x8f7658);
    // Ears first, the far one darker.
    EllipsePath(cr, 7.5, -12, 2.8, 8, 0.35);
    Paint(cr, fur_dark, Hex(0x6e5843), 1.2);
    EllipsePath(cr, 10.5, -12.5, 3.2, 8.5, 0.5);
    Paint(cr, fur, fur_dark, 1.4);
    EllipsePath(cr, 10.7, -12.3, 1.4, 6.0, 0.5);
    Fill(cr, Hex(0xe7a9a4));
    // Body hunched, a big hind leg, a white tail.
    EllipsePath(cr, -3, 5, 13, 10);
    Paint(cr, fur, fur_dark);
    EllipsePath(cr, -6, 10.5, 8, 5.5);
    Paint(cr, fur, fur_dark, 1.3);
    EllipsePath(cr, -0.5, 15.6, 6.5, 1.9);
    Paint(cr, fur, fur_dark, 1.1);
    EllipsePath(cr, -15.5, 2, 3.6, 3.6);
    Paint(cr, Hex(0xffffff), Hex(0xdad6d0), 1.2);
    EllipsePath(cr, 8, 12, 2, 4.5, -0.2);
    Paint(cr, fur, fur_dark, 1.1);
    // Painted after the ears and body so that it hides where they meet the head.
    EllipsePath(cr, 9, -2, 7, 6);
    Paint(cr, fur, fur_dark);
    EllipsePath(cr, 15.6, -1.2, 1.2, 1.0);
    Fill(cr, Hex(0xd97c80));
    Eye(cr, 11, -3.2, 1.3);
}

void Mouse(cairo_t* cr) {
    const Rgba fur = Hex(0xa9a3a0);
    const Rgba fur_dark = Hex(0x6f6a68);
    // Long tail curling behind.
    cairo_move_to(cr, -10, 8);
    cairo_curve_to(cr, -20, 10, -22, 0, -15, -2);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Outlines an open line by stroking the same path twice: 2.6 wide in ink, then 1.2 in colour,
    // which leaves 0.7 of ink on each side. The legs of Deer and Wolf and the body of Snake use
    // the same method.
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0xe0a7a2));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Teardrop body ending in a pointed snout.
    cairo_move_to(cr, 17, 3);
    cairo_curve_to(cr, 12, -6, 2, -9, -6, -6);
    cairo_curve_to(cr, -14, -3, -14, 11, -4, 11);
    cairo_line_to(cr, 8, 11);
    cairo_curve_to(cr, 13, 10, 16, 6, 17, 3);
    cairo_close_path(cr);
    Paint(cr, Hex(0xc9c3c0), fur_dark);
    EllipsePath(cr, 4, -7, 5, 5);
    Paint(cr, fur, fur_dark, 1.4);
    EllipsePath(cr, 4.3, -6.8, 2.8, 2.8);
    Fill(cr, Hex(0xe7a9a4));
    for (double fx : {-2.0, 9.0}) Line(cr, fx, 11, fx + 2, 13, 1.8, Hex(0xe0a7a2));
    EllipsePath(cr, 17, 3, 1.4, 1.3);
    Fill(cr, Hex(0xd9686f));
    Eye(cr, 10, -0.5, 1.2);
    // Both whiskers start at (15, 3) and end at x 20, one at y 1.5 and the other at 5.25.
    for (double wy : {-1.0, 1.5}) Line(cr, 15, 3, 20, 3 + wy * 1.5, 0.5, kInk);
}

void Deer(cairo_t* cr) {
    const Rgba coat = Hex(0xb07a45);
    const Rgba coat_dark = Hex(0x7a4f27);
    // Legs (far ones darker), then body, neck and head.
    for (double lx : {-9.0, 7.0}) Line(cr, lx + 1.5, 4, lx + 2.5, 18, 2.4, coat_dark);
    cairo_move_to(cr, -12, -2);
    cairo_curve_to(cr, -12, -7, 6, -8, 9, -3);
    cairo_curve_to(cr, 11, 2, 8, 7, 2, 7);
    cairo_line_to(cr, -10, 7);
    cairo_curve_to(cr, -14, 6, -14, 2, -12, -2);
    cairo_close_path(cr);
    Paint(cr, Hex(0xc99262), coat_dark);
    for (double lx : {-11.0, 5.0}) {
        cairo_move_to(cr, lx, 4);
        cairo_line_to(cr, lx + 0.5, 18);
        SetColour(cr, kInk);
        cairo_set_line_width(cr, 3.6);
        cairo_stroke_preserve(cr);
        SetColour(cr, coat);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
    EllipsePath(cr, -12.5, -3, 2.2, 2.4);  // the white scut
    Paint(cr, Hex(0xffffff), Hex(0xddd8d0), 1.0);
    cairo_move_to(cr, 4, -4);
    cairo_curve_to(cr, 6, -9, 8, -12, 10, -13);
    cairo_line_to(cr, 14, -11);
    cairo_curve_to(cr, 12, -8, 10, -4, 9, 0);
    cairo_close_path(cr);
    Paint(cr, Hex(0xc99262), coat_dark, 1.3);
    // Antlers.
    const Rgba horn = Hex(0x6b4a2e);
    // The antlers start at y -15, just inside the top of the head, which is painted later and
    // hides their roots.
    Line(cr, 11, -15, 8, -20, 1.6, horn);
    Line(cr, 9.3, -18, 6, -19, 1.4, horn);
    Line(cr, 13, -15, 15, -20, 1.6, horn);
    // Starts on the antler above: at y -18 that line is three fifths of the way along, so x is 13
    // + 0.6 * 2 = 14.2. Move one and the other must follow.
    Line(cr, 14.2, -18, 17.5, -19, 1.4, horn);
    EllipsePath(cr, 9, -14, 2.2, 1.3, -0.5);  // ear
    Paint(cr, coat, coat_dark, 1.0);
    cairo_move_to(cr, 8.5, -14);
    cairo_curve_to(cr, 10, -17, 14.5, -16.5, 19, -12);
    cairo_curve_to(cr, 19.5, -10.5, 18, -10, 16, -10);
    cairo_curve_to(cr, 13, -9.5, 9, -10, 8.5, -14);
    cairo_close_path(cr);
    Paint(cr, Hex(0xc99262), coat_dark, 1.3);
    EllipsePath(cr, 19, -11.6, 1.0, 0.9);
    Fill(cr, kInk);
    Eye(cr, 12.8, -13.2, 0.9);
}

void Snake(cairo_t* cr) {
    // One open path serves for the ink edge, the green body and the dashed markings, so the first
    // two strokes must preserve it.
    cairo_move_to(cr, -18, 12);
    cairo_curve_to(cr, -10, 20, -4, 2, 2, 8);
    cairo_curve_to(cr, 8, 14, 14, 4, 8, -2);
    cairo_curve_to(cr, 4, -6, 8, -12, 14, -10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 7.6);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0x5f8a3a));
    cairo_set_line_width(cr, 5.2);
    cairo_stroke_preserve(cr);
    // Round caps add half the line width to both ends of a dash, so at width 2.2 the marks come
    // out about 4.2 long with gaps of 0.8.
    const double dash[] = {2.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    SetColour(cr, Hex(0x38561f));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // A count of zero turns dashing off; otherwise the outline of the head and the tongue would be
    // dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    EllipsePath(cr, 15, -10.5, 4.6, 3.4, -0.2);
    Paint(cr, Hex(0x7aa64c), Hex(0x446a26), 1.4);
    Line(cr, 19.2, -11.6, 22, -12.4, 0.8, Hex(0xd8322e));
    Eye(cr, 16, -11.6, 0.9);
}

void Wolf(cairo_t* cr) {
    const Rgba fur = Hex(0x8d939c);
    const Rgba fur_dark = Hex(0x545a63);
    // Bushy tail down behind, legs, body.
    cairo_move_to(cr, -11, -3);
    cairo_curve_to(cr, -18, 0, -20, 8, -18, 13);
    cairo_curve_to(cr, -14, 10, -11, 6, -9, 2);
    cairo_close_path(cr);
    Paint(cr, fur, fur_dark, 1.4);
    // Also leaves the round cap set for the near legs below.
    for (double lx : {-8.0, 8.0}) Line(cr, lx + 1.5, 4, lx + 2, 17, 2.6, fur_dark);
    EllipsePath(cr, -1, 0, 12, 6.5);
    Paint(cr, Hex(0xaab0b8), fur_dark);
    for (double lx : {-10.0, 6.0}) {
        cairo_move_to(cr, lx, 3);
        cairo_line_to(cr, lx, 17.5);
        SetColour(cr, kInk);
        cairo_set_line_width(cr, 3.8);
        cairo_stroke_preserve(cr);
        SetColour(cr, fur);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    // Head, ears up, long muzzle.
    cairo_move_to(cr, 7, -1);
    cairo_curve_to(cr, 6, -8, 10, -12, 13, -11);
    cairo_line_to(cr, 20, -7);
    cairo_curve_to(cr, 20.5, -5, 18, -4, 16, -4);
    cairo_curve_to(cr, 13, -3, 11, 0, 7, -1);
    cairo_close_path(cr);
    Paint(cr, Hex(0xb5bbc3), fur_dark, 1.4);
    cairo_move_to(cr, 9, -9.5);
    cairo_line_to(cr, 10, -16);
    cairo_line_to(cr, 13, -11);
    cairo_close_path(cr);
    Paint(cr, fur, fur_dark, 1.2);
    EllipsePath(cr, 20, -6.8, 1.1, 1.0);
    Fill(cr, kInk);
    Eye(cr, 13.6, -8.2, 0.9);
}

}  // namespace

namespace {

// Carries the arguments of DrawBeast through the single untyped pointer that the LogArt callback
// receives.
struct Placed {
    Beast beast;
    double x, y, size;
};

// Declared early because DrawBeast uses it; the unnamed namespace further down is the same one, so
// this is the function defined there.
void DrawPlaced(cairo_t* cr, const Placed& p);

}  // namespace

void DrawBeast(cairo_t* cr, Beast beast, double x, double y, double size) {
    const Placed placed{beast, x, y, size};
    // The lambda captures nothing and gets everything through the pointer. That pointer is to a
    // local, so it is valid only until DrawBeast returns.
    LogArt(
        cr, [](cairo_t* r, const void* p) { DrawPlaced(r, *static_cast<const Placed*>(p)); },
        &placed);
    DrawPlaced(cr, placed);
}

namespace {

void DrawPlaced(cairo_t* cr, const Placed& p) {
    const Beast beast = p.beast;
    const double x = p.x, y = p.y, size = p.size;
    cairo_save(cr);
    // Moves before scaling, so that x and y stay in the caller's units; (x, y) is the centre of
    // the box and size its full side. At size 80 the scale is 2, and a 1.6 outline becomes 3.2
    // wide.
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 40, size / 40);
    // Cairo's default mitred joins would put spikes on sharp corners such as the beak and the
    // wolf's ear.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // There is no default case: a new Beast draws nothing until it is given one here.
    switch (beast) {
        case Beast::chicken:
            Chicken(cr);
            break;
        case Beast::rabbit:
            Rabbit(cr);
            break;
        case Beast::mouse:
            Mouse(cr);
            break;
        case Beast::deer:
            Deer(cr);
            break;
        case Beast::snake:
            Snake(cr);
            break;
        case Beast::wolf:
            Wolf(cr);
            break;
    }
    // Undoes the transform along with the joins, caps and widths set by the animals, so none of it
    // leaks into the caller's drawing.
    cairo_restore(cr);
}

}  // namespace

Surface ReviewStrip(Beast beast) {
    Surface strip(4 * kReviewCell, kReviewCell);
    Pen cr(strip);
    for (int direction = 0; direction < 4; ++direction) {
        cairo_save(cr);
        // Moves to the middle of the cell first, so the turns and the mirroring below happen about
        // that point. The cells run up, left, down, right; the last needs no change because the
        // animals already face right.
        cairo_translate(cr, (direction + 0.5) * kReviewCell, 0.5 * kReviewCell);
        // Seen from above the side view is turned to the way it goes; going left it is mirrored
        // rather than turned over, so it keeps its back up.
        if (direction == 0) cairo_rotate(cr, -kPi / 2);
        if (direction == 1) cairo_scale(cr, -1, 1);
        if (direction == 2) cairo_rotate(cr, kPi / 2);
        // A pale halo keeps a dark animal readable on soil and a white one on snow.
        cairo_arc(cr, 0, 0, kReviewCell * 0.45, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
        // Comes after the halo, which must lie underneath.
        DrawBeast(cr, beast, 0, 0, kReviewCell * 0.85);
        cairo_restore(cr);
    }
    return strip;
}

Surface BoardIcon(Beast beast) {
    Surface icon(kBoardIcon, kBoardIcon);
    Pen cr(icon);
    // Centred, with 2.5% of the icon left free on each side of the box.
    DrawBeast(cr, beast, 0.5 * kBoardIcon, 0.5 * kBoardIcon, kBoardIcon * 0.95);
    return icon;
}

}  // namespace pictures
