// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// How much of a lump of snow of radius r at the origin covers (x, y), and its light there: lit
// from the upper left. `turn` gives each lump its own wobble.
double ClumpCover(double r, double turn, double x, double y, double& lit) {
    const double angle = std::atan2(y, x);
    const double edge =
        r * (1 + 0.22 * std::sin(3 * angle + turn) + 0.1 * std::sin(5 * angle + 2 * turn));
    const double d = std::sqrt(x * x + y * y);
    lit = std::clamp(0.6 - 0.5 * (x + y) / (r * 1.4), 0.0, 1.0);
    return 1 - SmoothStep(edge * 0.8, edge, d);
}

}  // namespace

Surface Unsnow() {
    // The game stretches one picture to every patch, 20 to 620 pixels across, so it holds no
    // small detail whose size would give the stretch away: a mottled ground, broad lobes and a
    // ring of grey wet snow that fades into the white around it. The lumps of snow lying on it
    // are pictures of their own, drawn at one size whatever the patch's.
    const int size = kUnsnowSize;
    const double c = size / 2.0;
    const Rgba dark = Hex(0x4a3626);
    const Rgba light = Hex(0x7d6045);
    const Rgba damp = Hex(0x5a4636);
    const Rgba wetSnow = Hex(0xa9b3bf);
    const Rgba snow = Hex(0xeef3f9);
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - c) / c;
            const double dy = (y + 0.5 - c) / c;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r >= 1) continue;
            const double angle = std::atan2(dy, dx);
            // The melt line: three or four broad lobes and a gentler wander on top.
            const double edge = 0.8 +
                                0.07 * Noise(std::cos(angle) * 1.1 + 3, std::sin(angle) * 1.1, 5) +
                                0.025 * Noise(std::cos(angle) * 3.0 + 9, std::sin(angle) * 3.0, 6);
            // Beyond it the wet snow, grey at the line and white where the patch ends.
            const double ring = SmoothStep(edge - 0.01, edge + 0.01, r);
            const double outer = std::min(0.995, edge + 0.16);
            const double alpha = 1 - SmoothStep(edge + 0.02, outer, r);
            if (alpha <= 0) continue;
            const double mottle = Fbm(dx * 5, dy * 5, 4, 0.55, 7);
            Rgba ground = Mix(dark, light, std::clamp(0.45 + 0.5 * mottle, 0.0, 1.0));
            // Damp ground near the line, in the soil's own browns: no dark outline.
            ground = Mix(ground, damp, 0.35 * SmoothStep(edge - 0.12, edge, r));
            const Rgba wet =
                Mix(wetSnow, snow, std::clamp(SmoothStep(edge, outer, r) + 0.1 * mottle, 0.0, 1.0));
            Rgba p = Mix(ground, wet, ring);
            p.a = alpha;
            img.At(x, y) = p;
        }
    }
    return img.ToSurface();
}

Surface SnowClumps() {
    const Rgba wetSnow = Hex(0xa9b3bf);
    const Rgba snow = Hex(0xeef3f9);
    const int cell = kClumpCell;
    const double c = cell / 2.0;
    Image img(cell * 4, cell);
    for (int i = 0; i < 4; ++i) {
        const double r = kClumpRadius * (0.8 + 0.07 * i), turn = 1.7 * i + 0.4;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                double lit = 0;
                const double cover = ClumpCover(r, turn, x + 0.5 - c, y + 0.5 - c, lit);
                if (cover <= 0) continue;
                Rgba p = Mix(wetSnow, snow, lit);
                p.a = cover;
                img.At(i * cell + x, y) = p;
            }
        }
    }
    return img.ToSurface();
}

}  // namespace pictures
