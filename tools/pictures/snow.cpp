// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>

#include "heightmap.h"
#include "layout.h"
#include "random.h"
#include "scenery.h"

namespace pictures {

Image SnowField(int width, int height, int seed) {
    // Drifts: a low, broad relief lit from the upper left like everything else.
    Field drift(width, height);
    const double ox = seed * 131.7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            drift.At(x, y) = static_cast<float>(Fbm((x + ox) / 170.0, y / 170.0, 3, 0.45, 3) +
                                                0.18 * Fbm((x + ox) / 38.0, y / 38.0, 2, 0.5, 9));
    const Rgba low = Hex(0xe6edf7);
    const Rgba high = Hex(0xf8fbff);
    const double flat = Flat();
    Rng rng(0x5a0f1a4eull + static_cast<uint64_t>(seed));
    Image img(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double grain = Fbm((x + ox) / 9.0, y / 9.0, 4, 0.55, 21);
            const double lit = (Shade(drift, x, y, 40) - flat) * 0.6;
            double t = 0.6 + 0.14 * grain + lit;
            t = std::clamp(t, 0.0, 1.0);
            img.At(x, y) = Mix(low, high, t);
        }
    }
    // Sparkles: single bright pixels, and a few small plus-shaped glints.
    const int sparkles = width * height * 3 / 1000;
    for (int i = 0; i < sparkles; ++i) {
        Rgba& p = img.At(rng.Below(width), rng.Below(height));
        p = Mix(p, Hex(0xffffff), 0.85);
    }
    const int glints = std::max(1, width * height / 25000);
    for (int i = 0; i < glints; ++i) {
        const int gx = 2 + rng.Below(width - 4);
        const int gy = 2 + rng.Below(height - 4);
        img.At(gx, gy) = Hex(0xffffff);
        for (int d : {-1, 1}) {
            img.At(gx + d, gy) = Mix(img.At(gx + d, gy), Hex(0xffffff), 0.7);
            img.At(gx, gy + d) = Mix(img.At(gx, gy + d), Hex(0xffffff), 0.7);
            img.At(gx + 2 * d, gy) = Mix(img.At(gx + 2 * d, gy), Hex(0xeaf4ff), 0.3);
            img.At(gx, gy + 2 * d) = Mix(img.At(gx, gy + 2 * d), Hex(0xeaf4ff), 0.3);
        }
    }
    return img;
}

Surface Gameback() {
    return SnowField(kGamebackSize, kGamebackSize, 0).ToSurface();
}

Surface Unsnow() {
    // Large enough to stay sharp stretched to the biggest patch; the edge is a narrow band of
    // the radius, so a small patch keeps a clean rim too.
    const int size = kUnsnowSize;
    const double c = size / 2.0;
    const double px = size / 256.0;  // one pixel of the old 256-pixel patch
    const Rgba dark = Hex(0x4a3626);
    const Rgba light = Hex(0x7d6045);
    const Rgba wet = Hex(0x33251b);
    const Rgba shine = Hex(0x7a6a5c);
    Rng rng(0x501150115ull);
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - c) / c;
            const double dy = (y + 0.5 - c) / c;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 1) continue;
            const double angle = std::atan2(dy, dx);
            // An irregular melt line: broad lobes with the angle, a finer wander on top. It
            // sits near the patch's radius, where trails start to break.
            const double edge = 0.885 +
                                0.05 * Noise(std::cos(angle) * 1.3 + 3, std::sin(angle) * 1.3, 5) +
                                0.025 * Noise(std::cos(angle) * 4.0 + 9, std::sin(angle) * 4.0, 6) +
                                0.012 * Fbm(x / (10.0 * px), y / (10.0 * px), 2, 0.5, 6);
            const double alpha =
                (1 - SmoothStep(edge - 0.004, edge + 0.01, r)) * SmoothStep(1.0, 0.985, r);
            if (alpha <= 0) continue;
            const double mottle = Fbm(x / (22.0 * px), y / (22.0 * px), 5, 0.55, 7);
            const double grit = Fbm(x / (3.0 * px), y / (3.0 * px), 2, 0.5, 9);
            Rgba soil = Mix(dark, light, std::clamp(0.45 + 0.5 * mottle + 0.15 * grit, 0.0, 1.0));
            // A melt ring: damp, darker ground inside the melt line, a wet shine on the line
            // itself. Dark rather than pale, so overlapping patches show no bright seam.
            soil = Mix(soil, wet, 0.6 * SmoothStep(edge - 0.09, edge - 0.02, r));
            soil = Mix(soil, shine, 0.45 * SmoothStep(edge - 0.016, edge - 0.006, r));
            soil.a = alpha;
            img.At(x, y) = soil;
        }
    }
    Surface out = img.ToSurface();
    Pen cr(out);
    // Pebbles: a lit top and a shadow below, scattered over the soil.
    for (int i = 0; i < 260; ++i) {
        const double a = rng.Range(0, 2 * 3.14159265);
        const double r = std::sqrt(rng.Unit()) * c * 0.78;
        const double x = c + std::cos(a) * r, y = c + std::sin(a) * r;
        const double s = rng.Range(0.6, 1.6) * px;
        EllipsePath(cr, x + 0.4 * s, y + 0.5 * s, s * 1.2, s);
        SetColour(cr, Hex(0x22180f, 0.5));
        cairo_fill(cr);
        EllipsePath(cr, x, y, s * 1.2, s);
        SetColour(cr, Mix(Hex(0x6f6254), Hex(0xa39682), rng.Unit()));
        cairo_fill(cr);
    }
    // Tufts of dry grass standing out of the thaw.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 26; ++i) {
        const double a = rng.Range(0, 2 * 3.14159265);
        const double r = std::sqrt(rng.Unit()) * c * 0.7;
        const double x = c + std::cos(a) * r, y = c + std::sin(a) * r;
        const int blades = 6 + rng.Below(6);
        for (int b = 0; b < blades; ++b) {
            const double lean = rng.Range(-1.1, 1.1);
            const double len = rng.Range(4, 9) * px;
            const double tx = x + std::sin(lean) * len, ty = y - std::cos(lean) * len * 0.8;
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x, y - len * 0.4, tx - std::sin(lean) * len * 0.3, ty, tx, ty);
            SetColour(cr, Mix(Hex(0x8a7440), Hex(0xc9b37a), rng.Unit()));
            cairo_set_line_width(cr, rng.Range(0.5, 0.9) * px);
            cairo_stroke(cr);
        }
    }
    return out;
}

}  // namespace pictures
