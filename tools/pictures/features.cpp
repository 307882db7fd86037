// SPDX-License-Identifier: MIT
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

// One tier of a spruce's boughs as seen from the hunter's height above the snow: a low cone
// from the apex down to a drooping, ragged lower edge of branch tips. Same rng state, same
// outline.
void TierPath(cairo_t* cr, Rng rng, double cx, double base, double r, double h, int tips) {
    cairo_move_to(cr, cx, base - h);
    cairo_curve_to(cr, cx - r * 0.35, base - h * 0.55, cx - r * 0.8, base - h * 0.2, cx - r, base);
    for (int i = 0; i < tips; ++i) {
        const double u0 = double(i) / tips, u1 = double(i + 1) / tips;
        const double um = (u0 + u1) / 2 + rng.Range(-0.15, 0.15) / tips;
        // The lower edge sags toward the viewer in the middle.
        auto edge_y = [&](double u) { return base + r * 0.14 * std::sin(kPi * u); };
        const double tip_x = cx - r + 2 * r * um;
        const double tip_y = edge_y(um) + rng.Range(2.0, 4.5);
        const double notch_x = cx - r + 2 * r * u1;
        const double notch_y = edge_y(u1) - rng.Range(1.5, 3.5);
        cairo_line_to(cr, tip_x, tip_y);
        cairo_line_to(cr, notch_x, i + 1 == tips ? base : notch_y);
    }
    cairo_curve_to(cr, cx + r * 0.8, base - h * 0.2, cx + r * 0.35, base - h * 0.55, cx, base - h);
    cairo_close_path(cr);
}

void Spruce(cairo_t* cr, double fx, double fy) {
    // One trunk, showing below the lowest boughs, lit from the left.
    cairo_rectangle(cr, fx - 4.5, fy - 36, 9, 37);
    cairo_pattern_t* bark = cairo_pattern_create_linear(fx - 4.5, 0, fx + 4.5, 0);
    cairo_pattern_add_color_stop_rgb(bark, 0, 0.42, 0.30, 0.20);
    cairo_pattern_add_color_stop_rgb(bark, 0.4, 0.33, 0.23, 0.15);
    cairo_pattern_add_color_stop_rgb(bark, 1, 0.16, 0.11, 0.08);
    cairo_set_source(cr, bark);
    cairo_fill(cr);
    cairo_pattern_destroy(bark);
    // Snow heaped round its foot, in the shade of the boughs.
    EllipsePath(cr, fx, fy - 0.5, 8, 2.6);
    SetColour(cr, Hex(0xd5e0ee));
    cairo_fill(cr);

    constexpr int kTiers = 6;
    Rng rng(0x5b7cee5ull);
    for (int i = 0; i < kTiers; ++i) {
        const double t = double(i) / (kTiers - 1);
        const double base = fy - 24 - t * 92;
        const double r = 50 * (1 - t) + 11 * t;
        const double h = 36 * (1 - t) + 26 * t;
        const int tips = 16 - 2 * i;
        const Rng outline(rng.Next());
        TierPath(cr, outline, fx, base, r, h, tips);
        // Lit from the upper left: light needles on the left, deep shade to the right and
        // under the edge.
        cairo_pattern_t* g = cairo_pattern_create_linear(fx - r, base - h, fx + r, base + 4);
        const Rgba light = Mix(Hex(0x3e6f4d), Hex(0x4c825c), t);
        const Rgba dark = Mix(Hex(0x102619), Hex(0x17321f), t);
        cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
        cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        SetColour(cr, Hex(0x0b1c12, 0.6));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);

        cairo_save(cr);
        TierPath(cr, outline, fx, base, r, h, tips);
        cairo_clip(cr);
        // Branches fan out and droop from the stem; needles catch the light on their upper side.
        Rng needles(rng.Next());
        for (int b = 0; b < tips * 2; ++b) {
            const double u = (b + needles.Range(0.2, 0.8)) / (tips * 2);
            const double ex = fx - r + 2 * r * u;
            const double ey = base + r * 0.14 * std::sin(kPi * u);
            const double sx = fx + (ex - fx) * 0.15;
            const double sy = base - h * 0.8;
            cairo_move_to(cr, sx, sy);
            cairo_curve_to(cr, sx + (ex - sx) * 0.5, sy, ex, ey - h * 0.3, ex, ey);
            SetColour(cr, Hex(0x0b1c12, 0.2));
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
            if (u < 0.6) {
                cairo_move_to(cr, sx - 1, sy - 1);
                cairo_curve_to(cr, sx + (ex - sx) * 0.5 - 1, sy - 1, ex - 1, ey - h * 0.3 - 1,
                               ex - 1, ey - 2);
                SetColour(cr, Hex(0x93c8a0, 0.22));
                cairo_set_line_width(cr, 0.7);
                cairo_stroke(cr);
            }
        }
        // A shaded band under the tier above, where its boughs hang over this one.
        if (i + 1 < kTiers) {
            const double next = fy - 24 - double(i + 1) / (kTiers - 1) * 92;
            EllipsePath(cr, fx + 3, next + 6, r * 0.75, 6);
            SetColour(cr, Hex(0x06140c, 0.25));
            cairo_fill(cr);
        }
        // Snow lies along the upper left of the tier, a blue shade under its lower edge.
        Rng snow(rng.Next());
        auto snow_path = [&](double dy) {
            const double x0 = fx - r * 0.92, y0 = base - 1;
            cairo_move_to(cr, fx + r * 0.1, base - h * 0.75 + dy);
            cairo_curve_to(cr, fx - r * 0.3, base - h * 0.6 + dy, fx - r * 0.75, base - h * 0.25,
                           x0, y0 + dy);
            const int lumps = 4;
            for (int k = 1; k <= lumps; ++k) {
                const double u = double(k) / lumps;
                const double x = x0 + (fx + r * 0.15 - x0) * u;
                const double y = y0 + (base - h * 0.45 - y0) * u + snow.Range(-1.5, 1.5);
                cairo_curve_to(cr, x - r * 0.08, y + 6 + dy, x - r * 0.04, y + 5 + dy, x, y + dy);
            }
            cairo_close_path(cr);
        };
        snow_path(2.5);
        SetColour(cr, Hex(0x2a3e55, 0.35));
        cairo_fill(cr);
        snow_path(0);
        cairo_pattern_t* w = cairo_pattern_create_linear(fx - r, base - h, fx, base);
        cairo_pattern_add_color_stop_rgb(w, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(w, 1, 0.80, 0.87, 0.95);
        cairo_set_source(cr, w);
        cairo_fill(cr);
        cairo_pattern_destroy(w);
        cairo_restore(cr);
    }
    // The leader at the very top, capped with snow.
    const double top = fy - 24 - 92 - 26;
    cairo_move_to(cr, fx - 2, top + 6);
    cairo_line_to(cr, fx, top - 2);
    cairo_line_to(cr, fx + 2, top + 6);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x1d3a27));
    cairo_fill(cr);
    EllipsePath(cr, fx - 0.5, top + 1, 3.5, 2.5);
    SetColour(cr, Hex(0xf7fafd));
    cairo_fill(cr);
}

}  // namespace

Surface Tree() {
    const FeatureLayout& L = kTree;
    Image img = SoftShadow(L.width, L.height, 0.42, 4, [](cairo_t* cr) {
        EllipsePath(cr, kTree.foot.x + 26, kTree.foot.y + 3, 46, 15, 0.22);
    });
    Surface layer(L.width, L.height);
    {
        Pen cr(layer);
        Spruce(cr, L.foot.x, L.foot.y);
    }
    Over(img, Image::FromSurface(layer));
    return img.ToSurface();
}

Surface Stone() {
    const FeatureLayout& L = kStone;
    Image img = SoftShadow(L.width, L.height, 0.45, 3, [](cairo_t* cr) {
        EllipsePath(cr, kStone.foot.x + 7, kStone.foot.y - 1, 20, 8, 0.1);
    });
    // A boulder of flat facets (each pixel takes the facet of its nearest seed), lit from the
    // upper left, so the faces toward the viewer fall dark; snow on the faces turned upward.
    // No wider than a little more than what blocks the hunter, so he never stands in it.
    const double cx = L.foot.x;
    const double cy = L.foot.y - 13;
    const double rx = 19;
    const double ry = 18;
    struct Facet {
        double x, y;        // seed, in pixels
        double nx, ny, nz;  // the face's normal
    };
    std::vector<Facet> facets;
    Rng rng(0x570e5ull);
    while (facets.size() < 16) {
        const double u = rng.Range(-1, 1);
        const double v = rng.Range(-1, 1);
        if (u * u + v * v > 0.85) continue;
        // The dome's normal at the seed, tipped a little so neighbouring faces differ.
        double nx = u * 0.9 + rng.Range(-0.32, 0.32);
        double ny = v * 0.9 + rng.Range(-0.32, 0.32);
        double nz = std::sqrt(std::max(0.05, 1 - u * u - v * v));
        const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
        facets.push_back({cx + u * rx, cy + v * ry, nx / n, ny / n, nz / n});
    }
    const Light light;
    const double ll = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    std::vector<int> owner(L.width * L.height, -1);
    for (int y = 0; y < L.height; ++y) {
        for (int x = 0; x < L.width; ++x) {
            double best = 1e9;
            for (size_t i = 0; i < facets.size(); ++i) {
                const double dx = (x + 0.5 - facets[i].x) / rx;
                const double dy = (y + 0.5 - facets[i].y) / ry;
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    owner[y * L.width + x] = static_cast<int>(i);
                }
            }
        }
    }
    Image rock(L.width, L.height);
    for (int y = 0; y < L.height; ++y) {
        for (int x = 0; x < L.width; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            const double a = std::atan2(dy, dx);
            const double lump = 1 + 0.09 * Noise(std::cos(a) * 1.4 + 7, std::sin(a) * 1.4, 2);
            const double edge = (1 - std::sqrt(dx * dx + dy * dy) / lump) * ry;
            if (edge <= -0.5) continue;
            const int id = owner[y * L.width + x];
            const Facet& f = facets[id];
            const double shade =
                std::max(0.0, (f.nx * light.x + f.ny * light.y + f.nz * light.z) / ll);
            Rgba c = Mix(Hex(0x353a42), Hex(0xb9bec6), std::clamp(shade * 1.1 - 0.05, 0.0, 1.0));
            c = Mix(c, Hex(0x262a30),
                    std::clamp(0.35 * Fbm(x / 3.0, y / 3.0, 2, 0.5, 12), 0.0, 0.3));
            // A dark seam where two faces meet.
            const bool seam = (x + 1 < L.width && owner[y * L.width + x + 1] != id) ||
                              (y + 1 < L.height && owner[(y + 1) * L.width + x] != id);
            if (seam) c = Mix(c, Hex(0x22252a), 0.35);
            // A cap of snow on the top, its own rounded lump lit like the rest; a blue shade
            // just under its rim.
            const double kx = (x + 0.5 - (cx - 2)) / (rx * 0.8);
            const double ky = (y + 0.5 - (cy - ry * 0.62)) / (ry * 0.62);
            const double k =
                std::sqrt(kx * kx + ky * ky) + 0.12 * Fbm(x / 6.0, y / 6.0, 2, 0.5, 13);
            const double under = SmoothStep(1.25, 1.0, k) * (1 - SmoothStep(0.95, 1.0, k));
            c = Mix(c, Hex(0x27303d), 0.5 * under * SmoothStep(0.3, 0.7, ky));
            const double cap = SmoothStep(1.0, 0.93, k);
            const double snow_light =
                std::clamp(0.75 - 0.35 * (kx + ky) * 0.5 - 0.25 * k * k, 0.0, 1.0);
            c = Mix(c, Mix(Hex(0xb9c8de), Hex(0xffffff), snow_light), cap);
            c.a = std::clamp(edge + 0.5, 0.0, 1.0);
            rock.At(x, y) = c;
        }
    }
    // Snow banked against the foot of the rock.
    Surface drift(L.width, L.height);
    {
        Pen cr(drift);
        EllipsePath(cr, cx - 1, cy + ry - 1.5, rx * 0.9, 3.5);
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
        cairo_rectangle(cr, kPipe.foot.x - 32, kPipe.foot.y - 8, 80, 20);
    });
    // A short culvert, its ends buried in drifts: drawn no wider than a little more than
    // what blocks the hunter, so he never walks into its end.
    Surface layer(L.width, L.height);
    Surface drifts(L.width, L.height);
    const double left = L.foot.x - 30;
    const double right = L.foot.x + 26;
    {
        Pen cr(layer);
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
        // The closed left end curves away: the barrel's shading, a little darker.
        EllipsePath(cr, left, mid, 8, r);
        cairo_pattern_t* end = cairo_pattern_create_linear(0, top, 0, bottom);
        cairo_pattern_add_color_stop_rgb(end, 0.0, 0.26, 0.29, 0.33);
        cairo_pattern_add_color_stop_rgb(end, 0.3, 0.50, 0.53, 0.57);
        cairo_pattern_add_color_stop_rgb(end, 1.0, 0.17, 0.19, 0.22);
        cairo_set_source(cr, end);
        cairo_fill(cr);
        cairo_pattern_destroy(end);
        // The open right end: concentric rims, dark inside.
        EllipsePath(cr, right, mid, 11, r);
        SetColour(cr, Hex(0x9aa0a8));
        cairo_fill(cr);
        EllipsePath(cr, right, mid, 8.5, r - 4);
        SetColour(cr, Hex(0x4a4f57));
        cairo_fill(cr);
        EllipsePath(cr, right + 1, mid + 1, 6.5, r - 8);
        cairo_pattern_t* inside =
            cairo_pattern_create_radial(right + 1, mid + 3, 2, right + 1, mid, r - 8);
        cairo_pattern_add_color_stop_rgb(inside, 0, 0.03, 0.04, 0.05);
        cairo_pattern_add_color_stop_rgb(inside, 1, 0.14, 0.15, 0.17);
        cairo_set_source(cr, inside);
        cairo_fill(cr);
        cairo_pattern_destroy(inside);
        // A strip of snow along the top: a soft lower edge wandering along the barrel, a blue
        // shade where it overhangs.
        auto snow_edge = [&](double x) { return top + 11 + 3.5 * Noise(x / 11.0, 0.5, 17); };
        auto strip = [&](double dy) {
            cairo_move_to(cr, left - 4, top + 4 + dy);
            cairo_curve_to(cr, left + 8, top - 8, right - 8, top - 9, right + 6, top + 4 + dy);
            for (double x = right + 6; x >= left - 4; x -= 2)
                cairo_line_to(cr, x, snow_edge(x) + dy);
            cairo_close_path(cr);
        };
        strip(3);
        SetColour(cr, Hex(0x1c2636, 0.35));
        cairo_fill(cr);
        strip(0);
        cairo_pattern_t* s = cairo_pattern_create_linear(0, top - 8, 0, top + 14);
        cairo_pattern_add_color_stop_rgb(s, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(s, 1, 0.80, 0.86, 0.94);
        cairo_set_source(cr, s);
        cairo_fill(cr);
        cairo_pattern_destroy(s);
    }
    {
        // Snow drifted up against the front and over both ends, soft where it meets the field.
        Pen cr(drifts);
        const double bottom = L.foot.y + 2;
        cairo_move_to(cr, left - 10, bottom + 6);
        cairo_curve_to(cr, left - 12, bottom - 26, left + 4, bottom - 30, left + 12, bottom - 14);
        cairo_curve_to(cr, left + 30, bottom - 18, right - 22, bottom - 14, right - 6, bottom - 16);
        cairo_curve_to(cr, right + 2, bottom - 24, right + 14, bottom - 20, right + 14, bottom + 6);
        cairo_curve_to(cr, right, bottom + 11, left, bottom + 11, left - 10, bottom + 6);
        cairo_close_path(cr);
        cairo_pattern_t* d = cairo_pattern_create_linear(0, bottom - 30, 0, bottom + 10);
        cairo_pattern_add_color_stop_rgb(d, 0, 1.0, 1.0, 1.0);
        cairo_pattern_add_color_stop_rgb(d, 0.6, 0.93, 0.95, 0.98);
        cairo_pattern_add_color_stop_rgb(d, 1, 0.86, 0.90, 0.96);
        cairo_set_source(cr, d);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(d);
        // A blue line of shade where the drift's crest turns away from the light.
        SetColour(cr, Hex(0x9fb2cc, 0.8));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    Over(img, Image::FromSurface(layer));
    Over(img, BlurImage(Image::FromSurface(drifts), 1));
    return img.ToSurface();
}

}  // namespace pictures