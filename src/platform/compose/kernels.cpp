// SPDX-License-Identifier: MIT
#include "platform/compose/kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace compose {
namespace {

// c counts from the low byte up, so in an ARGB pixel 0 is blue, 1 green, 2 red and 3 alpha. Arrays
// of factors such as m and Fade::k use the same numbering.
uint32_t Channel(uint32_t p, int c) {
    return (p >> (8 * c)) & 255;
}

// Source-over for premultiplied pixels: source plus what its alpha leaves of the target. With
// source alpha 128 and red 64 over a red of 200, keep is 127, 200 * 127 / 255 rounds to 100, and
// the result is 164. An opaque target stays opaque, since 128 + 127 = 255.
void BlendPlain(uint32_t* dst, const uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) {
        // The top byte of s is its alpha. A clear pixel (0) gives keep = 255, which returns the
        // target unchanged; callers count on that when they run on over clear pixels.
        const uint32_t s = src[i], d = dst[i], keep = 255 - (s >> 24);
        uint32_t out = 0;
        // The sum is not clamped: it fits a byte because a premultiplied colour is no larger than
        // its alpha. A source that broke this rule would carry into the next channel.
        for (int c = 0; c < 4; ++c)
            out |= (Channel(s, c) + Div255(Channel(d, c) * keep)) << (8 * c);
        dst[i] = out;
    }
}

}  // namespace

// A faded or dimmed draw in single precision, rounded once: rounding the scaled alpha on its
// own would tilt every faint print the same way, and they pile up by the hundred.
Fade FadeOf(const uint16_t m[4], uint16_t o) {
    // Folds brightness and opacity into one factor a channel, so that the per-pixel work has no
    // division.
    Fade f{};
    // 65025 is 255 * 255, so m = 255 and o = 255 give exactly 1, and m = 128 with o = 128 gives
    // about 0.252. The product is taken as an int, which holds it easily.
    for (int c = 0; c < 4; ++c) f.k[c] = static_cast<float>(m[c] * o) / 65025.0f;
    // Divided by 255 twice: once for the opacity and once for the alpha byte it will multiply, so
    // a * ko is the share of the target covered, from 0 to 1. Brightness has no part in it: a
    // dimmed picture hides as much as a bright one.
    f.ko = static_cast<float>(o) / 65025.0f;
    return f;
}

namespace {

// The vector builds below do these operations in this order, so they give the same bytes.
uint32_t FadeChannel(float s, float d, float a, float k, float ko) {
    // s is the source channel, d the target's, a the source alpha. For s = 64, d = 200, a = 128 at
    // full brightness and opacity 128: 32.13 + 200 - 50.39 + 0.5 = 182.23, stored as 182. The 0.5
    // turns the truncation below into rounding. Float sums depend on their order, so regrouping
    // this line means regrouping the vector builds too.
    const float v = s * k + d - d * (a * ko) + 0.5f;
    // Clamped before the caller shifts it into place, so an excess cannot spill into the
    // neighbouring channel. The vector builds get the same limit from their saturating packs.
    return std::min(static_cast<uint32_t>(v), 255u);
}

// At opacity 0 all the factors are 0 and v is d + 0.5, so the target comes back as it was.
void FadePlain(uint32_t* dst, const uint32_t* src, int n, const Fade& f) {
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        // The alpha is taken as stored, before any scaling; ko carries the opacity for it.
        const float a = static_cast<float>(src[i] >> 24);
        for (int c = 0; c < 4; ++c)
            out |= FadeChannel(static_cast<float>(Channel(src[i], c)),
                               static_cast<float>(Channel(dst[i], c)), a, f.k[c], f.ko)
                   << (8 * c);
        dst[i] = out;
    }
}

// Multiplies and overwrites; what was in dst plays no part. A channel of 200 with m = 128 becomes
// 100. Alpha passes through unchanged as long as m[3] is 255.
void TintPlain(uint32_t* dst, const uint32_t* src, int n, const uint16_t m[4]) {
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= Div255(Channel(src[i], c) * m[c]) << (8 * c);
        dst[i] = out;
    }
}

// scaled, from a build's own tint and fade.
template <void (*TintFn)(uint32_t*, const uint32_t*, int, const uint16_t*),
          void (*FadeFn)(uint32_t*, const uint32_t*, int, const Fade&)>
void ScaledWith(uint32_t* dst, const uint32_t* src, int n, const uint16_t m[4], uint16_t o,
                bool copy) {
    // A copy takes the brightness alone and ignores o. The fade works out its factors anew on each
    // call, so a caller with many rows of one paint does better with FadeOf once and the fade
    // itself.
    if (copy)
        TintFn(dst, src, n, m);
    else
        FadeFn(dst, src, n, FadeOf(m, o));
}

// Runs step over whole blocks of P pixels; the last few go through a padded block, so a row
// of any length takes the vector path (clear padding changes nothing and is not written).
template <int P, typename Step>
inline void Blocks(uint32_t* dst, const uint32_t* src, int n, Step step) {
    // With P = 4 and n = 7, pixels 0 to 3 go straight through and 4 to 6 take the padded way.
    int i = 0;
    for (; i + P <= n; i += P) step(dst + i, src + i);
    if (i == n) return;
    // Both blocks start as zeros, and the step then works on them instead of the row: loading or
    // storing a full block at the row's end would touch pixels beyond n.
    uint32_t s[P] = {}, d[P] = {};
    std::memcpy(s, src + i, static_cast<size_t>(n - i) * 4);
    std::memcpy(d, dst + i, static_cast<size_t>(n - i) * 4);
    step(d, s);
    // Just the n - i real pixels go back.
    std::memcpy(dst + i, d, static_cast<size_t>(n - i) * 4);
}

// The same with a step of half a block too, which takes a row's last half block unpadded.
template <int P, typename Step, typename Half>
inline void Blocks(uint32_t* dst, const uint32_t* src, int n, Step step, Half half) {
    // With P = 16 and n = 29: one step takes 0 to 15, one half step 16 to 23, and the last 5 go on
    // padded to 8.
    int i = 0;
    for (; i + P <= n; i += P) step(dst + i, src + i);
    // An if is enough, since fewer than P pixels are left here and so at most one half block fits
    // before the tail.
    if (i + P / 2 <= n) {
        half(dst + i, src + i);
        i += P / 2;
    }
    // Picks the overload without a half step, which returns at once when nothing is left.
    Blocks<P / 2>(dst + i, src + i, n - i, half);
}

#if defined(__x86_64__) || defined(__wasm_simd128__)

// Blend and tint: P pixels a step in lanes of 16 bits, through the compiler's vector extensions.
#define FROSTMERE_KERNELS(NAME, TARGET, P, ...)                                                   \
    typedef uint8_t NAME##U8 __attribute__((vector_size(P * 4)));                                 \
    typedef uint16_t NAME##U16 __attribute__((vector_size(P * 8)));                               \
    __attribute__((target(TARGET))) inline NAME##U16 NAME##Div(NAME##U16 x) {                     \
        x += 128;                                                                                 \
        return (x + (x >> 8)) >> 8;                                                               \
    }                                                                                             \
    __attribute__((target(TARGET))) inline NAME##U16 NAME##Load(const uint32_t* p) {              \
        NAME##U8 v;                                                                               \
        std::memcpy(&v, p, sizeof v);                                                             \
        return __builtin_convertvector(v, NAME##U16);                                             \
    }                                                                                             \
    __attribute__((target(TARGET))) inline void NAME##Store(uint32_t* p, NAME##U16 x) {           \
        const NAME##U8 v = __builtin_convertvector(x, NAME##U8);                                  \
        std::memcpy(p, &v, sizeof v);                                                             \
    }                                                                                             \
    __attribute__((target(TARGET), flatten)) void NAME##Blend(uint32_t* dst, const uint32_t* src, \
                                                              int n) {                            \
        const auto half = [](uint32_t * d, const uint32_t* s) __attribute__((target(TARGET))) {   \
            const NAME##U16 sv = NAME##Load(s);                                                   \
            const NAME##U16 a = __builtin_shufflevector(sv, sv, __VA_ARGS__);                     \
            NAME##Store(d, sv + NAME##Div(NAME##Load(d) * (255 - a)));                            \
        };                                                                                        \
        Blocks<2 * P>(                                                                            \
            dst, src, n,                                                                          \
            [&half](uint32_t * d, const uint32_t* s) __attribute__((target(TARGET))) {            \
                half(d, s);                                                                       \
                half(d + P, s + P);                                                               \
            },                                                                                    \
            half);                                                                                \
    }                                                                                             \
    __attribute__((target(TARGET), flatten)) void NAME##Tint(uint32_t* dst, const uint32_t* src,  \
                                                             int n, const uint16_t m[4]) {        \
        NAME##U16 mv;                                                                             \
        for (int l = 0; l < P * 4; ++l) mv[l] = m[l % 4];                                         \
        Blocks<P>(                                                                                \
            dst, src, n, [&mv](uint32_t * d, const uint32_t* s) __attribute__((target(TARGET))) { \
                NAME##Store(d, NAME##Div(NAME##Load(s) * mv));                                    \
            });                                                                                   \
    }

#if defined(__wasm_simd128__)
// P is 4 pixels, and the list has one index for each of their 16 lanes: 3, 7, 11 and 15 are the
// alphas, each repeated over its own pixel. Blend steps 2 * P pixels, then P; tint steps P. The
// division stays within 16 bits: 255 * 255 + 128 = 65153, and adding its high byte, 254, makes
// 65407. Store cuts lanes to bytes without saturating, so blend needs premultiplied source pixels
// here as well.
FROSTMERE_KERNELS(Simd128, "simd128", 4, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15)
#else
FROSTMERE_KERNELS(Sse2, "sse2", 2, 3, 3, 3, 3, 7, 7, 7, 7)
FROSTMERE_KERNELS(Avx2, "avx2", 4, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15)
FROSTMERE_KERNELS(Avx512, "avx512f,avx512bw", 8, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15,
                  15, 19, 19, 19, 19, 23, 23, 23, 23, 27, 27, 27, 27, 31, 31, 31, 31)
#endif
#undef FROSTMERE_KERNELS
#endif

#if defined(__wasm_simd128__)

// The page's fade: the SSE2 build's steps in WebAssembly's 128-bit operations.
__attribute__((flatten)) void Simd128Fade(uint32_t* dst, const uint32_t* src, int n,
                                          const Fade& f) {
    // One vector holds one pixel's four channels, so k lines up with them lane by lane, while ko
    // and the half are the same in all four.
    const v128_t k = wasm_v128_load(f.k), ko = wasm_f32x4_splat(f.ko),
                 half = wasm_f32x4_splat(0.5f);
    Blocks<4>(dst, src, n, [&](uint32_t* d, const uint32_t* s) {
        const v128_t sb = wasm_v128_load(s), db = wasm_v128_load(d);
        // Bytes widen to 16 bits here and to 32 in the loop, because the arithmetic is in 32-bit
        // floats.
        const v128_t sw[2] = {wasm_u16x8_extend_low_u8x16(sb), wasm_u16x8_extend_high_u8x16(sb)};
        const v128_t dw[2] = {wasm_u16x8_extend_low_u8x16(db), wasm_u16x8_extend_high_u8x16(db)};
        v128_t r[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            // j is the pixel: j / 2 picks the half of the block and j % 2 the low or high pixel in
            // it, so j = 3 is the high one of sw[1].
            const v128_t si = j % 2 ? wasm_u32x4_extend_high_u16x8(sw[j / 2])
                                    : wasm_u32x4_extend_low_u16x8(sw[j / 2]);
            const v128_t di = j % 2 ? wasm_u32x4_extend_high_u16x8(dw[j / 2])
                                    : wasm_u32x4_extend_low_u16x8(dw[j / 2]);
            const v128_t sf = wasm_f32x4_convert_i32x4(si), df = wasm_f32x4_convert_i32x4(di);
            // Lane 3 is the alpha, spread over the pixel's four lanes.
            const v128_t a = wasm_i32x4_shuffle(sf, sf, 3, 3, 3, 3);
            const v128_t v =
                wasm_f32x4_add(wasm_f32x4_sub(wasm_f32x4_add(wasm_f32x4_mul(sf, k), df),
                                              wasm_f32x4_mul(df, wasm_f32x4_mul(a, ko))),
                               half);
            // Truncates, as the cast in FadeChannel does; the half has been added already, so a
            // rounding conversion would round twice.
            r[j] = wasm_i32x4_trunc_sat_f32x4(v);
        }
        // Both narrowings saturate, the last to 0..255, which stands in for FadeChannel's min.
        // They keep the pixels in order.
        wasm_v128_store(d, wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(r[0], r[1]),
                                                   wasm_i16x8_narrow_i32x4(r[2], r[3])));
    });
}

#elif defined(__x86_64__)

// The fade in floats, through intrinsics: the compiler's own byte-to-float conversions of
// vector types go one element at a time.
__attribute__((flatten)) void Sse2Fade(uint32_t* dst, const uint32_t* src, int n, const Fade& f) {
    // Unaligned loads and stores throughout: rows start at any pixel, and Fade promises no 16-byte
    // alignment.
    const __m128 k = _mm_loadu_ps(f.k), ko = _mm_set1_ps(f.ko), half = _mm_set1_ps(0.5f);
    const __m128i zero = _mm_setzero_si128();
    Blocks<4>(dst, src, n, [&](uint32_t* d, const uint32_t* s) {
        const __m128i sb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i db = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        // Interleaving with zero is how SSE2 widens unsigned values; the conversions AVX2 uses
        // below came with SSE4.1.
        const __m128i sw[2] = {_mm_unpacklo_epi8(sb, zero), _mm_unpackhi_epi8(sb, zero)};
        const __m128i dw[2] = {_mm_unpacklo_epi8(db, zero), _mm_unpackhi_epi8(db, zero)};
        __m128i r[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const __m128i si =
                j % 2 ? _mm_unpackhi_epi16(sw[j / 2], zero) : _mm_unpacklo_epi16(sw[j / 2], zero);
            const __m128i di =
                j % 2 ? _mm_unpackhi_epi16(dw[j / 2], zero) : _mm_unpacklo_epi16(dw[j / 2], zero);
            const __m128 sf = _mm_cvtepi32_ps(si), df = _mm_cvtepi32_ps(di);
            // 0xFF is four 2-bit picks of lane 3, the alpha.
            const __m128 a = _mm_shuffle_ps(sf, sf, 0xFF);
            const __m128 v = _mm_add_ps(
                _mm_sub_ps(_mm_add_ps(_mm_mul_ps(sf, k), df), _mm_mul_ps(df, _mm_mul_ps(a, ko))),
                half);
            // The truncating conversion (two t's): _mm_cvtps_epi32 would round a value that
            // already has its half added.
            r[j] = _mm_cvttps_epi32(v);
        }
        // The first pack is signed, which does no harm to values this small; the second saturates
        // to 0..255 and so does the clamping.
        const __m128i out =
            _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
    });
}

__attribute__((target("avx2"), flatten)) void Avx2Fade(uint32_t* dst, const uint32_t* src, int n,
                                                       const Fade& f) {
    // The four factors twice over, as a vector holds two pixels.
    const __m256 k = _mm256_setr_ps(f.k[0], f.k[1], f.k[2], f.k[3], f.k[0], f.k[1], f.k[2], f.k[3]);
    const __m256 ko = _mm256_set1_ps(f.ko), half = _mm256_set1_ps(0.5f);
    // Undoes the packing order noted below: slot 1 takes packed pixel 4, which is pixel 1, slot 2
    // takes packed pixel 1, which is pixel 2, and so on.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    Blocks<8>(
        dst, src, n, [&](uint32_t * d, const uint32_t* s) __attribute__((target("avx2"))) {
            __m256i r[4];  // two pixels each, one a 128-bit lane
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                // Loads 8 bytes, two pixels, and widens them straight to eight 32-bit lanes.
                const __m256 sf = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 2 * j))));
                const __m256 df = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 2 * j))));
                // Picks within each 128-bit lane, so both pixels get their own alpha.
                const __m256 a = _mm256_permute_ps(sf, 0xFF);
                const __m256 v =
                    _mm256_add_ps(_mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(sf, k), df),
                                                _mm256_mul_ps(df, _mm256_mul_ps(a, ko))),
                                  half);
                r[j] = _mm256_cvttps_epi32(v);
            }
            // Packing works within lanes: pixels come out as 0 2 4 6 1 3 5 7.
            const __m256i out = _mm256_packus_epi16(_mm256_packus_epi32(r[0], r[1]),
                                                    _mm256_packus_epi32(r[2], r[3]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                                _mm256_permutevar8x32_epi32(out, order));
        });
}

// Four pixels a vector, each in its own 128-bit lane, so the alpha is a shuffle within lanes.
// GCC 12's 512-bit intrinsics start from an undefined vector, which it warns about (its bug
// 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw"), flatten)) void Avx512Fade(uint32_t* dst,
                                                                     const uint32_t* src, int n,
                                                                     const Fade& f) {
    // The four factors repeated in all four 128-bit lanes, one lane a pixel.
    const __m512 k = _mm512_broadcast_f32x4(_mm_loadu_ps(f.k));
    const __m512 ko = _mm512_set1_ps(f.ko), half = _mm512_set1_ps(0.5f);
    // Four pixels, at d and s.
    const auto four = [&](uint32_t * d, const uint32_t* s) __attribute__((target("avx512f"))) {
        const __m512 sf = _mm512_cvtepi32_ps(
            _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
        const __m512 df = _mm512_cvtepi32_ps(
            _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d))));
        const __m512 a = _mm512_permute_ps(sf, 0xFF);
        const __m512 v = _mm512_add_ps(_mm512_sub_ps(_mm512_add_ps(_mm512_mul_ps(sf, k), df),
                                                     _mm512_mul_ps(df, _mm512_mul_ps(a, ko))),
                                       half);
        // Narrows 32 bits to 8 in one step with unsigned saturation and keeps the order, so no
        // permute is needed as in the AVX2 build.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm512_cvtusepi32_epi8(_mm512_cvttps_epu32(v)));
    };
    // The half step of 8 matches kAvx512Block: a run rounded up to 8 pixels passes without
    // padding.
    Blocks<16>(
        dst, src, n,
        [&](uint32_t * d, const uint32_t* s) __attribute__((target("avx512f"))) {
#pragma GCC unroll 4
            for (int j = 0; j < 16; j += 4) four(d + j, s + j);
        },
        [&](uint32_t * d, const uint32_t* s) __attribute__((target("avx512f"))) {
            four(d, s);
            four(d + 4, s + 4);
        });
}
#pragma GCC diagnostic pop

#endif

// How many pixels of a run to blend: rounded up to whole blocks where that stays within w.
inline int RunLength(const Run& run, int block, int w) {
    // For a run of 5 from x0 = 3 and blocks of 8: in a sprite 12 wide, 3 + 8 = 11 fits and 8
    // pixels are blended, the last 3 of them clear. In one 10 wide it stays 5 and the kernel pads.
    // Only the sprite's width is tested, so the whole sprite must lie on the canvas, which Draw
    // checks before it calls the row loops.
    const int n = run.x1 - run.x0;
    const int whole = WholeBlocks(n, block);
    return run.x0 + whole <= w ? whole : n;
}

// The row loops over a whole sprite, in one call: prints are small, and a call and the
// loop's set-up for each of their rows cost about what blending the row does.

#define FROSTMERE_ROWS(NAME, BLOCK, BLEND, FADE, ...)                                             \
    __VA_ARGS__ void NAME##BlendRows(uint32_t* dst, int ds, const uint32_t* src, int w, int rows, \
                                     const Run* runs) {                                           \
        for (int r = 0; r < rows; ++r, dst += ds, src += w)                                       \
            if (runs[r].x1 > runs[r].x0)                                                          \
                BLEND(dst + runs[r].x0, src + runs[r].x0, RunLength(runs[r], BLOCK, w));          \
    }                                                                                             \
    __VA_ARGS__ void NAME##FadeRows(uint32_t* dst, int ds, const uint32_t* src, int w, int rows,  \
                                    const Run* runs, const Fade& f) {                             \
        for (int r = 0; r < rows; ++r, dst += ds, src += w)                                       \
            if (runs[r].x1 > runs[r].x0)                                                          \
                FADE(dst + runs[r].x0, src + runs[r].x0, RunLength(runs[r], BLOCK, w), f);        \
    }

// Each build's step, the shortest run its loops take without padding.
constexpr int kPlainBlock = 1;
// ds and w are the distances between rows in pixels, not bytes. Rows with an empty run are
// skipped. With a block of 1 a run keeps its own length.
FROSTMERE_ROWS(Plain, kPlainBlock, BlendPlain, FadePlain)
#if defined(__wasm_simd128__)
constexpr int kSimd128Block = 4;
FROSTMERE_ROWS(Simd128, kSimd128Block, Simd128Blend, Simd128Fade, __attribute__((flatten)))
#elif defined(__x86_64__)
constexpr int kSse2Block = 4, kAvx2Block = 8, kAvx512Block = 8;
// SSE2 belongs to every x86-64 target and needs no attribute. The other two repeat their kernels'
// targets, since a function built for a wider instruction set cannot be inlined into one without
// it, and flatten is there to inline them.
FROSTMERE_ROWS(Sse2, kSse2Block, Sse2Blend, Sse2Fade, __attribute__((flatten)))
FROSTMERE_ROWS(Avx2, kAvx2Block, Avx2Blend, Avx2Fade, __attribute__((target("avx2"), flatten)))
FROSTMERE_ROWS(Avx512, kAvx512Block, Avx512Blend, Avx512Fade,
               __attribute__((target("avx512f,avx512bw"), flatten)))
#endif
#undef FROSTMERE_ROWS

const Kernels kPlain{"plain",   kPlainBlock,    BlendPlain,   ScaledWith<TintPlain, FadePlain>,
                     FadePlain, PlainBlendRows, PlainFadeRows};
#if defined(__wasm_simd128__)
const Kernels kSimd128{
    "simd128",   kSimd128Block,    Simd128Blend,   ScaledWith<Simd128Tint, Simd128Fade>,
    Simd128Fade, Simd128BlendRows, Simd128FadeRows};
#elif defined(__x86_64__)
// The block is 4 although blend can also step by 2: the fade takes 4 at a time, and one number
// serves both.
const Kernels kSse2{"sse2",   kSse2Block,    Sse2Blend,   ScaledWith<Sse2Tint, Sse2Fade>,
                    Sse2Fade, Sse2BlendRows, Sse2FadeRows};
// 8 is the full step of both blend and fade here; the fade has no half step to fall back on.
const Kernels kAvx2{"avx2",   kAvx2Block,    Avx2Blend,   ScaledWith<Avx2Tint, Avx2Fade>,
                    Avx2Fade, Avx2BlendRows, Avx2FadeRows};
// 8 is the half step of both blend and fade, so short runs need not grow to 16.
const Kernels kAvx512{
    "avx512",   kAvx512Block,    Avx512Blend,   ScaledWith<Avx512Tint, Avx512Fade>,
    Avx512Fade, Avx512BlendRows, Avx512FadeRows};
#endif

// Null for a name this build does not have as well as for one this processor cannot run, so a
// table returned here can be called.
const Kernels* Find(const char* name) {
    if (std::strcmp(name, "plain") == 0) return &kPlain;
#if defined(__wasm_simd128__)
    if (std::strcmp(name, "simd128") == 0) return &kSimd128;  // built for it: the browser has it
#elif defined(__x86_64__)
    if (std::strcmp(name, "sse2") == 0) return &kSse2;  // every x86-64 has it
    // Asked at run time, because the program holds these functions whatever processor it runs on,
    // and an instruction the processor lacks would stop it.
    if (std::strcmp(name, "avx2") == 0 && __builtin_cpu_supports("avx2")) return &kAvx2;
    // Both features are tested, as the blend, tint and row loops are compiled for both.
    if (std::strcmp(name, "avx512") == 0 && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw"))
        return &kAvx512;
#endif
    return nullptr;
}

const Kernels* Fastest() {
    // The environment can name a build, for instance to compare two of them. An unknown or
    // unsupported name is passed over and the usual choice follows.
    if (const char* asked = std::getenv("FROSTMERE_COMPOSE_SIMD"))
        if (const Kernels* k = Find(asked)) return k;
    // In order of preference, widest first on x86-64. Names from another platform need no #if
    // here, because Find answers null for them.
    for (const char* name : {"simd128", "avx512", "avx2", "sse2"})
        if (const Kernels* k = Find(name)) return k;
    // Reached where there is no vector build at all: on x86-64 sse2 is always found, and in a SIMD
    // WebAssembly build simd128 is.
    return &kPlain;
}

// Null until the first use or a successful UseKernels; after that it points at one of the constant
// tables above, which live as long as the program.
const Kernels* g_active = nullptr;

}  // namespace

// The choice is made once and kept, so a later change to the environment variable has no effect.
const Kernels& ActiveKernels() {
    if (!g_active) g_active = Fastest();
    return *g_active;
}

// A name that Find turns down leaves the current choice as it was and returns false. Called before
// any drawing, a success also means the environment variable is not consulted.
bool UseKernels(const char* name) {
    const Kernels* k = Find(name);
    if (k) g_active = k;
    return k != nullptr;
}

}  // namespace compose
