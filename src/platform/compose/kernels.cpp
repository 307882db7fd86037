// SPDX-License-Identifier: MIT
#include "platform/compose/kernels.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace compose {
namespace {

uint32_t Channel(uint32_t p, int c) {
    return (p >> (8 * c)) & 255;
}

void BlendPlain(uint32_t* dst, const uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i], keep = 255 - (s >> 24);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= (Channel(s, c) + Div255(Channel(d, c) * keep)) << (8 * c);
        dst[i] = out;
    }
}

// A faded or dimmed draw in single precision, rounded once: rounding the scaled alpha on its
// own would tilt every faint print the same way, and they pile up by the hundred.
struct Factors {
    float k[4];  // m * o / 255^2 per channel
    float ko;    // o / 255^2
};

Factors FactorsOf(const uint16_t m[4], uint16_t o) {
    Factors f{};
    for (int c = 0; c < 4; ++c) f.k[c] = static_cast<float>(m[c] * o) / 65025.0f;
    f.ko = static_cast<float>(o) / 65025.0f;
    return f;
}

void ScaledPlain(uint32_t* dst, const uint32_t* src, int n, const uint16_t m[4], uint16_t o,
                 bool copy) {
    const Factors f = FactorsOf(m, o);
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        const float a = static_cast<float>(src[i] >> 24);
        for (int c = 0; c < 4; ++c) {
            if (copy) {
                out |= Div255(Channel(src[i], c) * m[c]) << (8 * c);
                continue;
            }
            const float sc = static_cast<float>(Channel(src[i], c));
            const float dc = static_cast<float>(Channel(dst[i], c));
            const float v = sc * f.k[c] + dc - dc * (a * f.ko);
            out |= static_cast<uint32_t>(v + 0.5f) << (8 * c);
        }
        dst[i] = out;
    }
}

#if defined(__x86_64__)

// One body for both widths: P pixels a step in lanes of 16 bits; the rest of a row goes to the
// plain loop, which computes the same.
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
    __attribute__((target(TARGET))) inline NAME##U16 NAME##Over(NAME##U16 s, NAME##U16 d) {       \
        const NAME##U16 a = __builtin_shufflevector(s, s, __VA_ARGS__);                           \
        return s + NAME##Div(d * (255 - a));                                                      \
    }                                                                                             \
    __attribute__((target(TARGET))) void NAME##Blend(uint32_t* dst, const uint32_t* src, int n) { \
        int i = 0;                                                                                \
        for (; i + P <= n; i += P)                                                                \
            NAME##Store(dst + i, NAME##Over(NAME##Load(src + i), NAME##Load(dst + i)));           \
        BlendPlain(dst + i, src + i, n - i);                                                      \
    }                                                                                             \
    typedef float NAME##F __attribute__((vector_size(P * 16)));                                   \
    __attribute__((target(TARGET))) void NAME##Scaled(                                            \
        uint32_t* dst, const uint32_t* src, int n, const uint16_t m[4], uint16_t o, bool copy) {  \
        if (copy) {                                                                               \
            ScaledPlain(dst, src, n, m, o, copy);                                                 \
            return;                                                                               \
        }                                                                                         \
        const Factors f = FactorsOf(m, o);                                                        \
        NAME##F k, ko;                                                                            \
        for (int l = 0; l < P * 4; ++l) {                                                         \
            k[l] = f.k[l % 4];                                                                    \
            ko[l] = f.ko;                                                                         \
        }                                                                                         \
        int i = 0;                                                                                \
        for (; i + P <= n; i += P) {                                                              \
            NAME##U8 sb, db;                                                                      \
            std::memcpy(&sb, src + i, sizeof sb);                                                 \
            std::memcpy(&db, dst + i, sizeof db);                                                 \
            const NAME##F s = __builtin_convertvector(sb, NAME##F);                               \
            const NAME##F d = __builtin_convertvector(db, NAME##F);                               \
            const NAME##F a = __builtin_shufflevector(s, s, __VA_ARGS__);                         \
            const NAME##F v = s * k + d - d * (a * ko) + 0.5f;                                    \
            const NAME##U8 out = __builtin_convertvector(v, NAME##U8);                            \
            std::memcpy(dst + i, &out, sizeof out);                                               \
        }                                                                                         \
        ScaledPlain(dst + i, src + i, n - i, m, o, copy);                                         \
    }

FROSTMERE_KERNELS(Sse2, "sse2", 2, 3, 3, 3, 3, 7, 7, 7, 7)
FROSTMERE_KERNELS(Avx2, "avx2", 4, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15)
#undef FROSTMERE_KERNELS

#endif

const Kernels kPlain{"plain", BlendPlain, ScaledPlain};
#if defined(__x86_64__)
const Kernels kSse2{"sse2", Sse2Blend, Sse2Scaled};
const Kernels kAvx2{"avx2", Avx2Blend, Avx2Scaled};
#endif

const Kernels* Find(const char* name) {
    if (std::strcmp(name, "plain") == 0) return &kPlain;
#if defined(__x86_64__)
    if (std::strcmp(name, "sse2") == 0) return &kSse2;  // every x86-64 has it
    if (std::strcmp(name, "avx2") == 0 && __builtin_cpu_supports("avx2")) return &kAvx2;
#endif
    return nullptr;
}

const Kernels* Fastest() {
    if (const char* asked = std::getenv("FROSTMERE_COMPOSE_SIMD"))
        if (const Kernels* k = Find(asked)) return k;
    for (const char* name : {"avx2", "sse2"})
        if (const Kernels* k = Find(name)) return k;
    return &kPlain;
}

const Kernels* g_active = nullptr;

}  // namespace

const Kernels& ActiveKernels() {
    if (!g_active) g_active = Fastest();
    return *g_active;
}

bool UseKernels(const char* name) {
    const Kernels* k = Find(name);
    if (k) g_active = k;
    return k != nullptr;
}

}  // namespace compose
