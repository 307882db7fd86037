#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "heightmap.h"
#include "layout.h"
#include "random.h"
#include "scenery.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;
const Rgba kShadowBlue = Hex(0x4f6486);

// A soft blue shadow on the snow: the shape filled on its own layer, then blurred.
Image SoftShadow(int width, int height, double opacity, int blur, void (*shape)(cairo_t*)) {
    Surface layer(width, height);
    {
        Pen cr(layer);
        SetColour(cr, {kShadowBlue.r, kShadowBlue.g, kShadowBlue.b, opacity});
        shape(cr);
        cairo_fill(cr);
    }
    return BlurImage(Image::FromSurface(layer), blur);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry, double turn = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// A star of `spikes` points with jittered reach, squashed by `tilt` for the viewing angle.
void StarPath(cairo_t* cr, Rng& rng, double cx, double cy, double r, int spikes, double tilt,
              double inner) {
    const double start = rng.Range(0, 2 * kPi);
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = start + i * kPi / spikes + rng.Range(-0.08, 0.08);
        const double reach =
            (i % 2 == 0) ? r * rng.Range(0.88, 1.05) : r * inner * rng.Range(0.9, 1.1);
        const double x = cx + std::cos(a) * reach;
        const double y = cy + std::sin(a) * reach * tilt;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

}  // namespace

Surface Tree() {
    const FeatureLayout& L = kTree;
    Image img = SoftShadow(L.width, L.height, 0.42, 4, [](cairo_t* cr) {
        Ellipse(cr, kTree.foot.x + 26, kTree.foot.y + 3, 46, 15, 0.22);
    });
    Surface layer(L.width, L.height);
    {
        Pen cr(layer);
        const double fx = L.foot.x;
        const double fy = L.foot.y;
        // Trunk: only its foot shows below the lowest boughs.
        cairo_set_source_rgb(cr, 0.27, 0.19, 0.13);
        cairo_rectangle(cr, fx - 4, fy - 18, 8, 19);
        cairo_fill(cr);
        SetColour(cr, Hex(0x1a1410, 0.5));
        cairo_rectangle(cr, fx + 1, fy - 18, 3, 19);
        cairo_fill(cr);

        struct Tier {
            double y, r;
            int spikes;
        };
        const Tier tiers[] = {
            {fy - 26, 58, 15}, {fy - 54, 46, 13}, {fy - 80, 34, 11}, {fy - 103, 22, 9}};
        Rng rng(0x72ee5ull);
        const double tilt = 0.72;
        for (int i = 0; i < 4; ++i) {
            const Tier& t = tiers[i];
            const double k = i / 3.0;
            // The tier above shades this one down and to the right.
            cairo_save(cr);
            Rng shade_rng(rng.Next());
            StarPath(cr, shade_rng, fx + 5, t.y + 6, t.r * 1.0, t.spikes, tilt, 0.62);
            SetColour(cr, Hex(0x0c1a12, i == 0 ? 0.0 : 0.35));
            cairo_fill(cr);
            cairo_restore(cr);

            Rng bough(rng.Next());
            StarPath(cr, bough, fx, t.y, t.r, t.spikes, tilt, 0.62);
            cairo_pattern_t* g = cairo_pattern_create_radial(fx - t.r * 0.35, t.y - t.r * 0.35, 2,
                                                             fx, t.y, t.r * 1.1);
            const Rgba dark = Mix(Hex(0x173324), Hex(0x21452f), k);
            const Rgba light = Mix(Hex(0x3a6a4a), Hex(0x4f8560), k);
            cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
            cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            SetColour(cr, Hex(0x0e2016, 0.6));
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);

            // Snow lies on the side that faces the light.
            cairo_save(cr);
            Rng snow(rng.Next());
            StarPath(cr, snow, fx - t.r * 0.16, t.y - t.r * 0.2, t.r * 0.72, t.spikes, tilt, 0.55);
            cairo_clip(cr);
            Rng again(rng.Next());
            StarPath(cr, again, fx - t.r * 0.05, t.y - t.r * 0.08, t.r * 0.95, t.spikes, tilt,
                     0.62);
            cairo_pattern_t* s =
                cairo_pattern_create_linear(fx - t.r, t.y - t.r, fx + t.r * 0.4, t.y + t.r * 0.4);
            cairo_pattern_add_color_stop_rgba(s, 0, 1, 1, 1, 0.97);
            cairo_pattern_add_color_stop_rgba(s, 0.7, 0.86, 0.91, 0.97, 0.9);
            cairo_pattern_add_color_stop_rgba(s, 1, 0.75, 0.82, 0.92, 0.0);
            cairo_set_source(cr, s);
            cairo_fill(cr);
            cairo_pattern_destroy(s);
            cairo_restore(cr);
        }
        // A white tip catching the light.
        Ellipse(cr, fx - 1, tiers[3].y - 6, 5, 4);
        SetColour(cr, Hex(0xffffff));
        cairo_fill(cr);
    }
    Over(img, Image::FromSurface(layer));
    return img.ToSurface();
}

Surface Stone() {
    const FeatureLayout& L = kStone;
    Image img = SoftShadow(L.width, L.height, 0.45, 3, [](cairo_t* cr) {
        Ellipse(cr, kStone.foot.x + 10, kStone.foot.y - 2, 27, 11, 0.1);
    });
    // The rock: a lumpy dome, its top lit from the upper left, a darker face toward the viewer,
    // and a cap of snow where the top is flat enough to hold it.
    const double cx = L.foot.x + 1;
    const double cy = L.foot.y - 17;
    const double rx = 27;
    const double ry = 19;
    const double face = 10;  // height of the front face
    Field height(L.width, L.height, -1);
    for (int y = 0; y < L.height; ++y) {
        for (int x = 0; x < L.width; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            const double a = std::atan2(dy, dx);
            const double lump = 1 + 0.1 * Noise(std::cos(a) * 1.3 + 7, std::sin(a) * 1.3, 2);
            const double d = std::sqrt(dx * dx + dy * dy) / lump;
            if (d < 1)
                height.At(x, y) = static_cast<float>(std::sqrt(1 - d * d) *
                                                     (1 + 0.08 * Fbm(x / 6.0, y / 6.0, 3, 0.5, 4)));
        }
    }
    Image rock(L.width, L.height);
    const Rgba dark = Hex(0x3f444d);
    const Rgba mid = Hex(0x7d838d);
    const Rgba light = Hex(0xb5bac2);
    for (int y = 0; y < L.height; ++y) {
        for (int x = 0; x < L.width; ++x) {
            const float h = height.At(x, y);
            if (h >= 0) {
                const double s = Shade(height, x, y, 14);
                Rgba c = s < 0.6 ? Mix(dark, mid, s / 0.6) : Mix(mid, light, (s - 0.6) / 0.4);
                const double speck = Fbm(x / 3.0, y / 3.0, 2, 0.5, 12);
                c = Mix(c, Hex(0x2d3036), std::clamp(speck * 0.4, 0.0, 0.25));
                // Snow sits on the flat, upper part of the dome.
                const double cap =
                    SmoothStep(0.35, 0.55, h + 0.12 * Fbm(x / 8.0, y / 8.0, 2, 0.5, 13)) *
                    SmoothStep(0.9, 0.2, (y - (cy - ry)) / (2 * ry));
                const Rgba snow =
                    Mix(Hex(0xc9d5e6), Hex(0xffffff), std::clamp(s * 1.2 - 0.1, 0.0, 1.0));
                c = Mix(c, snow, cap);
                rock.At(x, y) = c;
                continue;
            }
            // The front face: below the dome's rim, hanging down `face` pixels.
            for (int up = 1; up <= face; ++up) {
                if (y - up >= 0 && height.At(x, y - up) >= 0 &&
                    (y - up + 1 >= L.height || height.At(x, y - up + 1) < 0)) {
                    const double t = up / face;
                    Rgba c = Mix(Hex(0x5b6069), Hex(0x30343a), t);
                    c = Mix(c, Hex(0x24272c),
                            std::clamp(0.3 * Fbm(x / 2.5, y / 5.0, 2, 0.5, 14), 0.0, 0.3));
                    rock.At(x, y) = c;
                    break;
                }
            }
        }
    }
    // Snow banked against the foot of the face.
    Surface drift(L.width, L.height);
    {
        Pen cr(drift);
        Ellipse(cr, cx - 4, cy + ry + face - 1, rx * 0.9, 4.5);
        SetColour(cr, Hex(0xf2f6fb));
        cairo_fill(cr);
    }
    Over(img, rock);
    Over(img, BlurImage(Image::FromSurface(drift), 1));
    return img.ToSurface();
}

Surface Pipe() {
    const FeatureLayout& L = kPipe;
    Image img = SoftShadow(L.width, L.height, 0.42, 4, [](cairo_t* cr) {
        cairo_rectangle(cr, kPipe.foot.x - 40, kPipe.foot.y - 8, 110, 22);
    });
    Surface layer(L.width, L.height);
    {
        Pen cr(layer);
        const double left = L.foot.x - 50;
        const double right = L.foot.x + 44;
        const double top = L.foot.y - 58;
        const double bottom = L.foot.y + 2;
        const double mid = (top + bottom) / 2;
        const double r = (bottom - top) / 2;
        // The barrel: dark, light, dark across its width, for a cylinder lit from above.
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
        cairo_pattern_add_color_stop_rgb(g, 0.0, 0.30, 0.33, 0.37);
        cairo_pattern_add_color_stop_rgb(g, 0.3, 0.62, 0.65, 0.69);
        cairo_pattern_add_color_stop_rgb(g, 0.55, 0.52, 0.55, 0.59);
        cairo_pattern_add_color_stop_rgb(g, 1.0, 0.20, 0.22, 0.25);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // Seams of the corrugation.
        for (double x = left + 8; x < right - 4; x += 9) {
            cairo_move_to(cr, x, top);
            cairo_curve_to(cr, x + 3, top + r * 0.5, x + 3, bottom - r * 0.5, x, bottom);
        }
        SetColour(cr, Hex(0x1c1f23, 0.35));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        // The left end, seen from outside: a rounded rim.
        Ellipse(cr, left, mid, 9, r);
        SetColour(cr, Hex(0x454a51));
        cairo_fill(cr);
        // The open right end: concentric rims, dark inside.
        Ellipse(cr, right, mid, 13, r);
        SetColour(cr, Hex(0x9aa0a8));
        cairo_fill(cr);
        Ellipse(cr, right, mid, 10, r - 4);
        SetColour(cr, Hex(0x4a4f57));
        cairo_fill(cr);
        Ellipse(cr, right + 1, mid + 1, 8, r - 8);
        cairo_pattern_t* inside =
            cairo_pattern_create_radial(right + 1, mid + 3, 2, right + 1, mid, r - 8);
        cairo_pattern_add_color_stop_rgb(inside, 0, 0.03, 0.04, 0.05);
        cairo_pattern_add_color_stop_rgb(inside, 1, 0.14, 0.15, 0.17);
        cairo_set_source(cr, inside);
        cairo_fill(cr);
        cairo_pattern_destroy(inside);
        // A strip of snow along the top, with a wavy lower edge.
        Rng rng(0x919eull);
        cairo_move_to(cr, left - 6, top + 3);
        cairo_curve_to(cr, left + 10, top - 7, right - 10, top - 8, right + 9, top + 4);
        double x = right + 9;
        while (x > left - 6) {
            const double nx = x - rng.Range(8, 14);
            cairo_curve_to(cr, x - 3, top + 12 + rng.Range(-2, 4), nx + 3,
                           top + 12 + rng.Range(-2, 4), nx, top + 9 + rng.Range(-2, 3));
            x = nx;
        }
        cairo_close_path(cr);
        cairo_pattern_t* s = cairo_pattern_create_linear(0, top - 8, 0, top + 14);
        cairo_pattern_add_color_stop_rgb(s, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(s, 1, 0.82, 0.87, 0.94);
        cairo_set_source(cr, s);
        cairo_fill(cr);
        cairo_pattern_destroy(s);
        // Buried half: snow drifted up against the front.
        cairo_move_to(cr, left - 18, bottom + 8);
        cairo_curve_to(cr, left - 8, bottom - 10, left + 30, bottom - 18, L.foot.x, bottom - 14);
        cairo_curve_to(cr, right - 20, bottom - 12, right + 10, bottom - 8, right + 24, bottom + 8);
        cairo_curve_to(cr, right, bottom + 13, left, bottom + 13, left - 18, bottom + 8);
        cairo_close_path(cr);
        cairo_pattern_t* d = cairo_pattern_create_linear(0, bottom - 18, 0, bottom + 10);
        cairo_pattern_add_color_stop_rgb(d, 0, 0.98, 0.99, 1.0);
        cairo_pattern_add_color_stop_rgb(d, 1, 0.90, 0.93, 0.97);
        cairo_set_source(cr, d);
        cairo_fill(cr);
        cairo_pattern_destroy(d);
    }
    Over(img, Image::FromSurface(layer));
    return img.ToSurface();
}

}  // namespace pictures
