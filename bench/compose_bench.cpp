// SPDX-License-Identifier: MIT
// The compositor's in-play frame on its own, as plain figures: built natively and, by the web
// build, for node with and without WebAssembly's SIMD, so that the page's figures sit beside
// the desktop's. The frame: the ground copied into the play field, footprints blended onto it
// (half of them fading), the field copied onto the back buffer and the HUD blended over it.
//
//   bench_compose [FRAMES]     prints the kernels in use and the median and best frame in us
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/compose/canvas.h"
#include "platform/compose/kernels.h"
#include "platform/compose/sprite.h"

namespace {

constexpr int kPrints = 400;
constexpr int kPrint = 24;

// A round print, soft at its edge, in straight ARGB.
compose::Sprite PrintSprite() {
    std::vector<uint32_t> px(kPrint * kPrint);
    for (int y = 0; y < kPrint; ++y)
        for (int x = 0; x < kPrint; ++x) {
            const double d = std::hypot(x - kPrint / 2 + 0.5, y - kPrint / 2 + 0.5) / (kPrint / 2);
            const int a = d >= 1 ? 0 : static_cast<int>(255 * std::min(1.0, 3 * (1 - d)));
            px[y * kPrint + x] = (static_cast<uint32_t>(a) << 24) | 0x404860u;
        }
    return compose::MakeSprite(px.data(), kPrint, 0, 0, kPrint, kPrint);
}

// The HUD: opaque around a clear 500 x 500 window at (30, 70).
compose::Sprite HudSprite() {
    std::vector<uint32_t> px(800 * 600, 0xFF203040u);
    for (int y = 70; y < 570; ++y)
        for (int x = 30; x < 530; ++x) px[y * 800 + x] = 0;
    return compose::MakeSprite(px.data(), 800, 0, 0, 800, 600);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const compose::Sprite print = PrintSprite(), hud = HudSprite();
    compose::Canvas ground, field, back;
    ground.Resize(500, 500);
    for (size_t i = 0; i < ground.px.size(); ++i)
        ground.px[i] = 0xFF000000u | static_cast<uint32_t>(0xE0E8F0 - (i % 7) * 0x010101);
    field.Resize(500, 500);
    back.Resize(800, 600);
    compose::Paint copy, blend, fading;
    blend.see_through = fading.see_through = true;
    fading.opacity = 128;

    std::vector<double> us;
    unsigned seed = 12345;
    for (int f = 0; f < frames; ++f) {
        const auto start = std::chrono::steady_clock::now();
        compose::Draw(field, ground, 0, 0, copy, field.Whole());
        for (int i = 0; i < kPrints; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int x = static_cast<int>(seed >> 8) % 520 - 10;
            const int y = static_cast<int>(seed >> 18) % 520 - 10;
            compose::Draw(field, print, x, y, i % 2 ? fading : blend, field.Whole());
        }
        compose::Draw(back, field, 30, 70, copy, back.Whole());
        compose::Draw(back, hud, 0, 0, blend, back.Whole());
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(us.begin(), us.end());
    std::printf("compositor frame (%d prints, kernels %s): median %.0f us, best %.0f us over %d\n",
                kPrints, compose::ActiveKernels().name, us[us.size() / 2], us.front(), frames);
    return back.px[400 * 800 + 300] == 0 ? 1 : 0;  // keeps the work from being optimised away
}
