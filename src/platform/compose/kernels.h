// SPDX-License-Identifier: MIT
// The compositor's row loops over premultiplied 8-bit ARGB pixels (B, G, R, A in memory), in
// three builds of the same arithmetic: plain C++, and on x86-64 SSE2 and AVX2 through the
// compiler's vector extensions. The fastest the processor has is chosen at run time; all give
// the same bytes.
#pragma once

#include <cstdint>

#include "platform/compose/sprite.h"

namespace compose {

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
constexpr uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// n rounded up to whole blocks.
constexpr int WholeBlocks(int n, int block) {
    return (n + block - 1) / block * block;
}

// A faded or dimmed draw's factors, worked out once a draw: m * o / 255^2 per channel, o / 255^2.
struct Fade {
    float k[4];
    float ko;
};
Fade FadeOf(const uint16_t m[4], uint16_t o);

struct Kernels {
    const char* name;
    // Pixels a step: a row of a multiple of it takes no padded tail.
    int block;
    // dst = src + dst * (255 - src alpha) / 255, per channel.
    void (*blend)(uint32_t* dst, const uint32_t* src, int n);
    // src scaled first by m (per channel B, G, R, A, 0..255) and then by o (0..255), then as
    // blend; with copy set the scaled src replaces dst instead.
    void (*scaled)(uint32_t* dst, const uint32_t* src, int n, const uint16_t m[4], uint16_t o,
                   bool copy);
    // scaled without copy, with the factors given.
    void (*fade)(uint32_t* dst, const uint32_t* src, int n, const Fade& f);
    // blend and fade over whole sprites: row r of src (stride pixels apart, w wide) onto row r
    // of dst (dst_stride apart), from runs[r].x0 to runs[r].x1, rounded up to whole blocks
    // within w (the pixels past a run are clear).
    void (*blend_rows)(uint32_t* dst, int dst_stride, const uint32_t* src, int w, int rows,
                       const Run* runs);
    void (*fade_rows)(uint32_t* dst, int dst_stride, const uint32_t* src, int w, int rows,
                      const Run* runs, const Fade& f);
};

// The kernels in use: the fastest available, or what FROSTMERE_COMPOSE_SIMD (plain, sse2,
// avx2) or UseKernels asked for.
const Kernels& ActiveKernels();
// Switches to the named build; false (and nothing changed) when this processor lacks it.
bool UseKernels(const char* name);

}  // namespace compose
