// SPDX-License-Identifier: MIT
// Seeded randomness and noise: the same numbers on every machine and every build.
#pragma once

#include <cstdint>

namespace pictures {

// SplitMix64: tiny, and unlike the standard distributions its output is fixed by its code.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    int Below(int n) { return static_cast<int>(Unit() * n); }

private:
    uint64_t state_;
};

// Perlin noise, about -1..1; `layer` picks an independent field.
double Noise(double x, double y, int layer = 0);
// Fractal sum of octaves of Noise, each twice the frequency and `gain` times the amplitude.
double Fbm(double x, double y, int octaves, double gain = 0.5, int layer = 0);

}  // namespace pictures
