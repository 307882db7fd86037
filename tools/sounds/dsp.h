// SPDX-License-Identifier: MIT
// Small signal-processing kit for the sound generator: everything is float, 44.1 kHz, and
// deterministic (our own random generator, no library distributions).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sounds {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

using Mono = std::vector<float>;

struct Stereo {
    Mono left, right;
    explicit Stereo(std::size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t frames() const { return left.size(); }
};

inline std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}
inline float midiToHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}
inline float dbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}
inline float gainToDb(float gain) {
    return 20.0f * std::log10(std::max(gain, 1e-9f));
}

// PCG32: small, fast and the same on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) {
        state_ = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    std::uint32_t next() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float bipolar() { return 2.0f * uniform() - 1.0f; }                                 // [-1, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state_;
};

// One-pole low-pass; the high-pass is its complement.
struct OnePole {
    float a = 1.0f, z = 0.0f;
    OnePole() = default;
    explicit OnePole(float hz) { set(hz); }
    void set(float hz) { a = 1.0f - std::exp(-kTwoPi * hz / kRate); }
    float lp(float x) { return z += a * (x - z); }
    float hp(float x) { return x - lp(x); }
};

// RBJ cookbook biquad, transposed direct form II.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    void lowpass(float hz, float q);
    void highpass(float hz, float q);
    void bandpass(float hz, float q);  // constant 0 dB peak gain
    float operator()(float x) {
        float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Sine of a phase in turns [0, 1), from a table: the voices call it millions of times.
float fastSin(float turns);

// Band-limited oscillators (PolyBLEP) so that square and saw leads do not alias.
float polyBlep(float phase, float inc);
inline float sawWave(float phase, float inc) {
    return 2.0f * phase - 1.0f - polyBlep(phase, inc);
}
float squareWave(float phase, float inc, float duty);

// Attack-decay-sustain-release, shaped so that nothing starts or ends with a step.
struct Adsr {
    float attack, decay, sustain, release;  // seconds, seconds, level, seconds
    float at(float t, float held) const;    // held = time the note is held before release
};

// Freeverb (Jezar's public-domain design): eight combs and four allpasses per channel.
class Freeverb {
public:
    Freeverb(float roomSize, float damping, float width);
    void process(float inL, float inR, float& outL, float& outR);

private:
    struct Comb {
        Mono buf;
        std::size_t pos = 0;
        float store = 0;
        float run(float x, float feedback, float damp);
    };
    struct Allpass {
        Mono buf;
        std::size_t pos = 0;
        float run(float x);
    };
    Comb combL_[8], combR_[8];
    Allpass apL_[4], apR_[4];
    float feedback_, damp_, wet1_, wet2_;
};

// Delay line with a damped feedback path; one per channel.
class Delay {
public:
    Delay(float seconds, float feedback, float dampHz);
    float run(float x);

private:
    Mono buf_;
    std::size_t pos_ = 0;
    float feedback_;
    OnePole damp_;
};

// Measures.
float peakOf(const Mono& x);
float rmsOf(const Mono& x);
float loudestWindowRms(const Mono& x, std::size_t window);  // short-term loudness

// Edits.
void fadeEdges(Mono& x, float inSeconds, float outSeconds);
void removeDc(Mono& x);
void scale(Mono& x, float gain);
void trimTail(Mono& x, float threshold);  // drops near-silence at the end

}  // namespace sounds
