// SPDX-License-Identifier: MIT
#include "footprints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "heightmap.h"
#include "layout.h"
#include "random.h"

namespace pictures {
namespace {

constexpr int kDetail = 4;  // prints are modelled at 4 x the game's size, then averaged down
constexpr double kPi = std::numbers::pi;

// Each mask is drawn in the 50 x 50 cell with the maker walking up; the grey level of the
// paint is how deep the snow gives way there.

void Boot(cairo_t* cr, double cx, double cy, double mirror, double turn) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_scale(cr, mirror, 1);
    // Sole: rounded toe, a waist at the arch; the inner edge (+x) runs straighter.
    cairo_move_to(cr, 0.8, -13.5);
    cairo_curve_to(cr, -3.5, -13.6, -5.6, -10.5, -5.4, -6.0);
    cairo_curve_to(cr, -5.2, -3.0, -4.4, -0.5, -4.0, 2.0);
    cairo_line_to(cr, 4.2, 2.0);
    cairo_curve_to(cr, 4.6, -2.0, 5.6, -4.5, 5.4, -8.0);
    cairo_curve_to(cr, 5.2, -11.6, 3.6, -13.5, 0.8, -13.5);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    // Heel, apart from the sole.
    cairo_move_to(cr, -4.0, 5.2);
    cairo_line_to(cr, 4.0, 5.2);
    cairo_curve_to(cr, 4.4, 9.0, 4.0, 13.6, 0, 13.6);
    cairo_curve_to(cr, -4.0, 13.6, -4.4, 9.0, -4.0, 5.2);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Lugs: raised bars of the tread leave shallower grooves across the sole and heel.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_set_line_width(cr, 0.9);
    for (double y = -11; y <= 0; y += 2.75) {
        cairo_move_to(cr, -3.2, y + 0.8);
        cairo_line_to(cr, 0, y);
        cairo_line_to(cr, 3.4, y + 0.8);
    }
    for (double y = 7.5; y <= 12; y += 2.75) {
        cairo_move_to(cr, -2.6, y);
        cairo_line_to(cr, 2.6, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void PlayerMask(cairo_t* cr) {
    Boot(cr, 17.0, 18.0, -1, -0.06);  // left boot ahead
    Boot(cr, 33.0, 32.5, 1, 0.06);
}

void ChickenMask(cairo_t* cr) {
    const double cx = 25;
    const double cy = 29;
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Short toes and a narrow spread: in a trail the next print's side toes stay clear of
    // this one's heel, so the trail reads as single prints rather than a zipper.
    const double side = 30 * kPi / 180;
    const struct {
        double angle, length, width;
    } toes[] = {{0, 15, 2.7}, {-side, 11.5, 2.4}, {side, 11.5, 2.4}, {kPi, 4.5, 2.2}};
    for (const auto& toe : toes) {
        const double tx = cx + std::sin(toe.angle) * toe.length;
        const double ty = cy - std::cos(toe.angle) * toe.length;
        cairo_set_line_width(cr, toe.width);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, tx, ty);
        cairo_stroke(cr);
        // The claw digs a little deeper just past the toe.
        cairo_arc(cr, cx + std::sin(toe.angle) * (toe.length + 1.3),
                  cy - std::cos(toe.angle) * (toe.length + 1.3), 0.9, 0, 2 * kPi);
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, 2.8, 0, 2 * kPi);
    cairo_fill(cr);
}

void Oval(cairo_t* cr, double x, double y, double rx, double ry, double turn = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
}

// A long hind foot: broad toes ahead, a narrow heel behind.
void HindFoot(cairo_t* cr, double x, double y, double turn, double slim) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_scale(cr, slim, 1);
    cairo_move_to(cr, 0, -9.5);
    cairo_curve_to(cr, 3.6, -9.5, 4.2, -4.0, 3.4, 1.0);
    cairo_curve_to(cr, 2.8, 5.5, 2.2, 9.0, 0, 9.0);
    cairo_curve_to(cr, -2.2, 9.0, -2.8, 5.5, -3.4, 1.0);
    cairo_curve_to(cr, -4.2, -4.0, -3.6, -9.5, 0, -9.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void RabbitMask(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Long, narrow hind feet set wide apart ahead; the small front feet land one behind the
    // other between them.
    HindFoot(cr, 14.5, 15.5, -0.06, 0.8);
    HindFoot(cr, 35.5, 15.5, 0.06, 0.8);
    Oval(cr, 23.5, 32.0, 2.3, 2.8);
    Oval(cr, 26.5, 41.0, 2.3, 2.8);
}

void MouseMask(cairo_t* cr) {
    // The tail drags a faint line behind the group that fades out well before the next group
    // and the cell's edge.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 27, 0, 33);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0.4);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, fade);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 25, 27);
    cairo_curve_to(cr, 25.8, 29, 24.4, 31, 25, 33);
    cairo_stroke(cr);
    cairo_pattern_destroy(fade);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Hind feet with their spread toes, front feet smaller and closer together.
    for (double side : {-1.0, 1.0}) {
        Oval(cr, 25 + side * 5.0, 24.5, 2.0, 2.6);
        for (int toe = -1; toe <= 1; ++toe)
            Oval(cr, 25 + side * 5.0 + toe * 1.6, 21.2 - (toe == 0 ? 0.6 : 0), 0.75, 0.9);
        Oval(cr, 25 + side * 3.2, 16.5, 1.5, 1.8);
    }
}

void DeerMask(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Two broad halves of the cloven hoof, points forward, a thin ridge of snow between them:
    // together a large upside-down heart, much wider than any paw.
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, 25, 0);
        cairo_scale(cr, side, 1);
        cairo_move_to(cr, 1.1, 7.0);
        cairo_curve_to(cr, 4.0, 8.5, 12.6, 18.5, 12.6, 28.0);
        cairo_curve_to(cr, 12.6, 36.0, 8.8, 40.6, 4.8, 40.2);
        cairo_curve_to(cr, 2.4, 39.9, 1.2, 37.8, 1.2, 34.5);
        cairo_curve_to(cr, 1.2, 25.0, 1.1, 15.0, 1.1, 7.0);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void WolfMask(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Heel pad: three lobes behind, a rounded point ahead.
    cairo_move_to(cr, 25, 25.0);
    cairo_curve_to(cr, 30.5, 25.0, 33.6, 30.0, 32.8, 34.5);
    cairo_curve_to(cr, 32.3, 37.8, 30.0, 38.4, 28.7, 37.0);
    cairo_curve_to(cr, 27.6, 39.0, 22.4, 39.0, 21.3, 37.0);
    cairo_curve_to(cr, 20.0, 38.4, 17.7, 37.8, 17.2, 34.5);
    cairo_curve_to(cr, 16.4, 30.0, 19.5, 25.0, 25, 25.0);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Four toes, the middle two ahead, each with its claw mark further ahead.
    const struct {
        double x, y, turn;
    } toes[] = {{16.4, 21.0, -0.3}, {33.6, 21.0, 0.3}, {21.4, 13.6, -0.08}, {28.6, 13.6, 0.08}};
    for (const auto& toe : toes) {
        Oval(cr, toe.x, toe.y, 2.9, 3.8, toe.turn);
        cairo_save(cr);
        cairo_translate(cr, toe.x, toe.y);
        cairo_rotate(cr, toe.turn);
        Oval(cr, 0, -6.6, 0.9, 1.2);
        cairo_restore(cr);
    }
}

void SnakeMask(cairo_t* cr) {
    // One S-curve per print, about 40 px long, tapering to nothing at both ends and clear of
    // the cell's border, so a trail reads as a body sliding on rather than cut pieces.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    for (int i = 0; i <= 240; ++i) {
        const double u = i / 240.0;
        const double y = 45 - 40 * u;
        const double x = 25 + 7.5 * std::sin(2 * kPi * u);
        // Widest behind the middle, where the body pushes hardest: the print has a front.
        const double r = 3.8 * std::pow(std::sin(kPi * std::pow(u, 0.7)), 0.6);
        if (r < 0.2) continue;
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

struct TrackStyle {
    void (*mask)(cairo_t*);
    double relief;  // pixels of depth per unit of the mask
    double rim;     // how much snow is pushed up around the print
    int blur;       // softness of the walls, at model scale
    int rimWidth;   // pixels of pushed-up snow around the print, at the game's scale
    // The drawn mask squeezed about the cell's centre, across and along the direction of
    // travel: along, each print stays shorter than its trail's spacing, so a gap of snow
    // shows between two prints of a walking trail, and every print stays off its cell's edge.
    double across, along;
};

TrackStyle StyleOf(Track t) {
    switch (t) {
        case Track::player:
            return {PlayerMask, 11, 0.35, 3, 1, 0.95, 0.82};
        case Track::chicken:
            return {ChickenMask, 9, 0.3, 2, 1, 0.9, 0.8};
        case Track::rabbit:
            return {RabbitMask, 10, 0.35, 3, 1, 0.95, 0.82};
        case Track::mouse:
            return {MouseMask, 8, 0.25, 2, 1, 0.6, 0.6};
        case Track::deer:
            return {DeerMask, 13, 0.4, 3, 1, 1.0, 0.95};
        case Track::snake:
            return {SnakeMask, 8, 0.3, 4, 1, 1.0, 0.85};
        case Track::wolf:
            return {WolfMask, 11, 0.35, 3, 1, 0.85, 0.68};
    }
    return {PlayerMask, 10, 0.35, 3, 1, 1.0, 1.0};
}

void DrawMask(cairo_t* cr, const TrackStyle& style) {
    cairo_save(cr);
    cairo_translate(cr, 25, 25);
    cairo_scale(cr, style.across, style.along);
    cairo_translate(cr, -25, -25);
    style.mask(cr);
    cairo_restore(cr);
}

// Height of the print walking up: negative in the dent, a low rim of pushed-out snow around.
Field PrintHeight(Track t) {
    const TrackStyle style = StyleOf(t);
    const int size = kFootprintCell * kDetail;
    Surface canvas(size, size);
    {
        Pen cr(canvas);
        cairo_scale(cr, kDetail, kDetail);
        DrawMask(cr, style);
    }
    const Field mask = Field::Alpha(canvas);
    Field depth = Blur(mask, style.blur);
    Field rim = Blur(Dilate(mask, style.rimWidth * kDetail), style.rimWidth * kDetail);
    // Snow is never even: the dent's depth wanders a little.
    const int layer = static_cast<int>(t) * 3 + 11;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double n = Fbm(x / 24.0, y / 24.0, 3, 0.5, layer);
            depth.At(x, y) *= static_cast<float>(1 + 0.18 * n);
            const float pushed = std::max(0.0f, rim.At(x, y) - depth.At(x, y));
            rim.At(x, y) = pushed;
        }
    }
    Field height = depth;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            height.At(x, y) = static_cast<float>(style.rim) * rim.At(x, y) - depth.At(x, y);
    return height;
}

}  // namespace

const char* TrackName(Track t) {
    static const char* const names[kTrackCount] = {"player", "chicken", "rabbit", "mouse",
                                                   "deer",   "snake",   "wolf"};
    return names[static_cast<int>(t)];
}

Image FootprintImage(Track t, int direction, int size) {
    const Field height = Rotate(PrintHeight(t), direction);
    const Image lit = LightSnowRelief(height, StyleOf(t).relief);
    const int factor = height.Width() / size;
    return factor > 1 ? Downsample(lit, factor) : lit;
}

void DrawPrintShape(cairo_t* cr, Track t) {
    // The masks paint their own depths; a group turns them into a stencil for the caller's source.
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    cairo_new_path(cr);
    cairo_push_group(cr);
    DrawMask(cr, StyleOf(t));
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_set_source(cr, source);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(source);
}

Surface FootprintStrip(Track t) {
    Image strip(4 * kFootprintCell, kFootprintCell);
    for (int direction = 0; direction < 4; ++direction)
        Over(strip, FootprintImage(t, direction), direction * kFootprintCell, 0);
    return strip.ToSurface();
}

}  // namespace pictures
