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
    const int size = kUnsnowSize;
    const double c = size / 2.0;
    const Rgba dark = Hex(0x4a3626);
    const Rgba light = Hex(0x7d6045);
    const Rgba wet = Hex(0x3b2a1e);
    const Rgba slush = Hex(0xdde6f1);
    Rng rng(0x501150115ull);
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - c) / c;
            const double dy = (y + 0.5 - c) / c;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx);
            // A ragged edge: the melt line wanders with the angle and with finer noise.
            // The melt line sits near the patch's radius, where trails start to break.
            const double edge = 0.88 +
                                0.045 * Noise(std::cos(angle) * 1.6 + 3, std::sin(angle) * 1.6, 5) +
                                0.035 * Fbm(x / 14.0, y / 14.0, 2, 0.5, 6);
            const double alpha =
                (1 - SmoothStep(edge - 0.1, edge + 0.06, r)) * SmoothStep(1.0, 0.96, r);
            if (alpha <= 0) continue;
            const double mottle = Fbm(x / 22.0, y / 22.0, 4, 0.55, 7);
            Rgba soil = Mix(dark, light, std::clamp(0.45 + 0.5 * mottle, 0.0, 1.0));
            // Damp ground near the melt line, then leftover slush on the rim itself.
            soil = Mix(soil, wet, 0.5 * SmoothStep(edge - 0.3, edge - 0.08, r));
            const double snowy = SmoothStep(edge - 0.12, edge + 0.02, r) *
                                 std::clamp(0.6 + 0.8 * Fbm(x / 7.0, y / 7.0, 2, 0.5, 8), 0.0, 1.0);
            soil = Mix(soil, slush, snowy);
            soil.a = alpha;
            img.At(x, y) = soil;
        }
    }
    // Pebbles and bits of dead grass.
    for (int i = 0; i < 220; ++i) {
        const double a = rng.Range(0, 2 * 3.14159265);
        const double r = std::sqrt(rng.Unit()) * c * 0.72;
        const int px = static_cast<int>(c + std::cos(a) * r);
        const int py = static_cast<int>(c + std::sin(a) * r);
        const double shade = rng.Range(0.15, 0.45);
        for (int j = 0; j < 2; ++j) {
            for (int i2 = 0; i2 < 2; ++i2) {
                Rgba& p = img.At(px + i2, py + j);
                p = Mix(p, j == 0 ? Hex(0xb7a58e) : Hex(0x2c2018), shade + (j == 0 ? 0.2 : 0));
            }
        }
    }
    return img.ToSurface();
}

}  // namespace pictures
