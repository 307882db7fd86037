// SPDX-License-Identifier: MIT
#include "random.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace pictures {

double Noise(double x, double y, int layer) {
    return stb_perlin_noise3_seed(static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(layer) * 7.31f, 0, 0, 0, layer);
}

// Each octave doubles the frequency, scales the amplitude by `gain` and takes the next layer. The
// sum is not normalised: three octaves at gain 0.5 weigh 1 + 0.5 + 0.25 = 1.75.
double Fbm(double x, double y, int octaves, double gain, int layer) {
    double sum = 0, amplitude = 1, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(x * frequency, y * frequency, layer + i) * amplitude;
        frequency *= 2;
        amplitude *= gain;
    }
    return sum;
}

}  // namespace pictures
