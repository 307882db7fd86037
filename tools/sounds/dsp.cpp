// SPDX-License-Identifier: MIT
#include "dsp.h"

namespace sounds {

namespace {

// Generates, measures and edits sound signals. The filters, the reverb and the delay carry state
// from one sample to the next, so they need samples in time order and a separate instance for each
// independent signal; the oscillators and the envelope keep none and work only from the phase or
// time passed in. A biquad passes its input unchanged until one of its three design methods has
// set it up.
struct BiquadCoefficients {
    float cosw, alpha;
};

BiquadCoefficients prepare(float hz, float q) {
    // The clamp, at most 0.45 * 44100 = 19845 Hz, keeps w between 0 and pi, so that sin(w) and,
    // for a positive q, alpha stay positive and the filter stable.
    float w = kTwoPi * std::clamp(hz, 10.0f, 0.45f * kRate) / kRate;
    return {std::cos(w), std::sin(w) / (2.0f * q)};
}

}  // namespace

// z1 and z2 are left alone, here and in the two designs below, so a running filter can be retuned
// in mid-signal without a reset.
void Biquad::lowpass(float hz, float q) {
    auto [cosw, alpha] = prepare(hz, q);
    float a0 = 1.0f + alpha;
    b0 = (1.0f - cosw) * 0.5f / a0;
    b1 = (1.0f - cosw) / a0;
    b2 = b0;
    a1 = -2.0f * cosw / a0;
    a2 = (1.0f - alpha) / a0;
}

void Biquad::highpass(float hz, float q) {
    auto [cosw, alpha] = prepare(hz, q);
    float a0 = 1.0f + alpha;
    b0 = (1.0f + cosw) * 0.5f / a0;
    b1 = -(1.0f + cosw) / a0;
    b2 = b0;
    a1 = -2.0f * cosw / a0;
    a2 = (1.0f - alpha) / a0;
}

void Biquad::bandpass(float hz, float q) {
    auto [cosw, alpha] = prepare(hz, q);
    float a0 = 1.0f + alpha;
    b0 = alpha / a0;
    b1 = 0.0f;
    b2 = -alpha / a0;
    a1 = -2.0f * cosw / a0;
    a2 = (1.0f - alpha) / a0;
}

float fastSin(float turns) {
    constexpr int kSize = 4096;
    static const auto table = [] {
        // One extra entry, so that table[i + 1] exists for the last cell.
        std::vector<float> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[i] = std::sin(kTwoPi * float(i) / kSize);
        return t;
    }();
    float pos = (turns - std::floor(turns)) * kSize;
    auto i = static_cast<int>(pos);
    // A tiny negative phase can round up to a full turn and give pos 4096; this reads the end of
    // the last cell instead.
    if (i >= kSize) i = kSize - 1;
    float frac = pos - float(i);
    return table[i] + frac * (table[i + 1] - table[i]);
}

// Correction for a step at phase 0, spread over one sample on either side: it climbs from 0 to 1
// before the wrap and from -1 back to 0 after it. A saw so passes through 0 there instead of
// jumping from 1 to -1.
float polyBlep(float phase, float inc) {
    if (phase < inc) {
        float t = phase / inc;
        return t + t - t * t - 1.0f;
    }
    if (phase > 1.0f - inc) {
        float t = (phase - 1.0f) / inc;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float squareWave(float phase, float inc, float duty) {
    float y = phase < duty ? 1.0f : -1.0f;
    y += polyBlep(phase, inc);
    // The falling edge lies at duty: shift it to phase 0 and subtract the same correction.
    float shifted = phase - duty;
    if (shifted < 0.0f) shifted += 1.0f;
    y -= polyBlep(shifted, inc);
    return y;
}

// The release starts from the level reached so far: with attack 0.1 and held 0.05 it falls from
// 0.5, not from 1.
float Adsr::at(float t, float held) const {
    auto level = [this](float u) {
        if (u < attack) return u / attack;
        return sustain + (1.0f - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < 0.0f) return 0.0f;
    if (t < held) return level(t);
    float x = (t - held) / release;
    if (x >= 1.0f) return 0.0f;
    // Exponential fall that still reaches zero exactly at the end of the release.
    return level(held) * std::exp(-4.0f * x) * (1.0f - x);
}

Freeverb::Freeverb(float roomSize, float damping, float width) {
    static constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllpasses[4] = {556, 441, 341, 225};
    constexpr int kSpread = 23;
    // The right lines are 23 samples longer, so the shared mono input echoes differently in each
    // channel.
    for (int i = 0; i < 8; ++i) {
        combL_[i].buf.assign(kCombs[i], 0.0f);
        combR_[i].buf.assign(kCombs[i] + kSpread, 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        apL_[i].buf.assign(kAllpasses[i], 0.0f);
        apR_[i].buf.assign(kAllpasses[i] + kSpread, 0.0f);
    }
    // Room sizes 0 to 1 give feedback 0.7 to 0.98; at 1 or more the tail would not die away.
    feedback_ = roomSize * 0.28f + 0.7f;
    damp_ = damping * 0.4f;
    constexpr float kScaleWet = 3.0f;
    // Width 1 gives 3 and 0, separate channels; width 0 gives 1.5 and 1.5, the same signal in
    // both.
    wet1_ = kScaleWet * (width * 0.5f + 0.5f);
    wet2_ = kScaleWet * (1.0f - width) * 0.5f;
}

float Freeverb::Comb::run(float x, float feedback, float damp) {
    float out = buf[pos];
    store = out * (1.0f - damp) + store * damp;
    buf[pos] = x + store * feedback;
    if (++pos == buf.size()) pos = 0;
    return out;
}

float Freeverb::Allpass::run(float x) {
    float delayed = buf[pos];
    buf[pos] = x + delayed * 0.5f;
    if (++pos == buf.size()) pos = 0;
    return delayed - x;
}

void Freeverb::process(float inL, float inR, float& outL, float& outR) {
    constexpr float kInputGain = 0.015f;
    float in = (inL + inR) * kInputGain;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 8; ++i) {
        l += combL_[i].run(in, feedback_, damp_);
        r += combR_[i].run(in, feedback_, damp_);
    }
    for (int i = 0; i < 4; ++i) {
        l = apL_[i].run(l);
        r = apR_[i].run(r);
    }
    outL = l * wet1_ + r * wet2_;
    outR = r * wet1_ + l * wet2_;
}

Delay::Delay(float seconds, float feedback, float dampHz)
    : buf_(samplesFor(seconds), 0.0f), feedback_(feedback), damp_(dampHz) {}

float Delay::run(float x) {
    float out = buf_[pos_];
    // The low-pass sits inside the loop, so the first echo comes out untouched and each later one
    // is duller.
    buf_[pos_] = x + feedback_ * damp_.lp(out);
    if (++pos_ == buf_.size()) pos_ = 0;
    return out;
}

float peakOf(const Mono& x) {
    float p = 0.0f;
    for (float v : x) p = std::max(p, std::abs(v));
    return p;
}

float rmsOf(const Mono& x) {
    double sum = 0.0;
    for (float v : x) sum += double(v) * v;
    return x.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / double(x.size())));
}

float loudestWindowRms(const Mono& x, std::size_t window) {
    if (x.size() <= window) return rmsOf(x);
    double sum = 0.0, best = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += double(x[i]) * x[i];
        // Drop the sample that leaves the window: with window 3, adding x[3] removes x[0].
        if (i >= window) sum -= double(x[i - window]) * x[i - window];
        if (i + 1 >= window) best = std::max(best, sum);
    }
    return static_cast<float>(std::sqrt(std::max(best, 0.0) / double(window)));
}

void fadeEdges(Mono& x, float inSeconds, float outSeconds) {
    std::size_t n = x.size();
    std::size_t fadeIn = std::min(n, samplesFor(inSeconds));
    std::size_t fadeOut = std::min(n, samplesFor(outSeconds));
    for (std::size_t i = 0; i < fadeIn; ++i) {
        float u = float(i) / float(fadeIn);
        x[i] *= u * u * (3.0f - 2.0f * u);
    }
    for (std::size_t i = 0; i < fadeOut; ++i) {
        float u = float(i) / float(fadeOut);
        x[n - 1 - i] *= u * u * (3.0f - 2.0f * u);
    }
}

void removeDc(Mono& x) {
    double sum = 0.0;
    for (float v : x) sum += v;
    if (x.empty()) return;
    auto mean = static_cast<float>(sum / double(x.size()));
    for (float& v : x) v -= mean;
}

void scale(Mono& x, float gain) {
    for (float& v : x) v *= gain;
}

void trimTail(Mono& x, float threshold) {
    // The limit is relative to the peak. A silent clip has limit 0, which no sample is below, so
    // it keeps its length.
    float limit = threshold * peakOf(x);
    std::size_t end = x.size();
    while (end > 0 && std::abs(x[end - 1]) < limit) --end;
    x.resize(end);
}

}  // namespace sounds
