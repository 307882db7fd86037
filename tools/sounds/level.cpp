// SPDX-License-Identifier: MIT
#include "level.h"

#include <ebur128.h>

#include <memory>
#include <stdexcept>

namespace sounds {

namespace {

// Measures loudness and true peak with libebur128 and levels a sound by a single gain worked out
// from both. Each measurement builds its own meter, so nothing carries over between calls and the
// smart pointer frees the meter on return or on an exception. Levelling measures first, scales the
// samples in place, then measures again to report the loudness reached.
struct MeterDeleter {
    void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};
using Meter = std::unique_ptr<ebur128_state, MeterDeleter>;

Meter makeMeter(unsigned channels, int mode) {
    Meter meter(ebur128_init(channels, kRate, mode));
    if (!meter) throw std::runtime_error("libebur128 could not start a meter");
    return meter;
}

// Silence measures as minus infinity; the finite floor keeps the gain subtraction in the levelling
// functions finite.
float lufsOrSilence(double lufs) {
    return std::isfinite(lufs) ? float(lufs) : -200.0f;
}

}  // namespace

float momentaryLufs(const Mono& x) {
    Meter meter = makeMeter(1, EBUR128_MODE_M);
    const std::size_t hop = samplesFor(0.01), pad = samplesFor(0.4);
    Mono padded(pad, 0.0f);
    padded.insert(padded.end(), x.begin(), x.end());
    padded.resize(padded.size() + pad, 0.0f);
    double loudest = -HUGE_VAL;
    for (std::size_t at = 0; at < padded.size(); at += hop) {
        std::size_t n = std::min(hop, padded.size() - at);
        ebur128_add_frames_float(meter.get(), padded.data() + at, n);
        double m = -HUGE_VAL;
        // Readings count once the first 400 ms are fed, so each one covers a full window.
        if (at + n >= pad && ebur128_loudness_momentary(meter.get(), &m) == EBUR128_SUCCESS)
            loudest = std::max(loudest, m);
    }
    return lufsOrSilence(loudest);
}

float integratedLufs(const Stereo& x) {
    Meter meter = makeMeter(2, EBUR128_MODE_I);
    std::vector<float> frames(2 * x.frames());
    for (std::size_t i = 0; i < x.frames(); ++i) {
        frames[2 * i] = x.left[i];
        frames[2 * i + 1] = x.right[i];
    }
    // The count is in frames, not floats: the interleaved buffer holds two floats for each.
    ebur128_add_frames_float(meter.get(), frames.data(), x.frames());
    double lufs = -HUGE_VAL;
    ebur128_loudness_global(meter.get(), &lufs);
    return lufsOrSilence(lufs);
}

float truePeakDb(const Mono& x) {
    Meter meter = makeMeter(1, EBUR128_MODE_TRUE_PEAK);
    // Trailing silence lets the oversampling filter ring out the last samples.
    Mono padded = x;
    padded.resize(x.size() + samplesFor(0.01), 0.0f);
    ebur128_add_frames_float(meter.get(), padded.data(), padded.size());
    double peak = 0.0;
    ebur128_true_peak(meter.get(), 0, &peak);
    return gainToDb(float(peak));
}

float truePeakDb(const Stereo& x) {
    return std::max(truePeakDb(x.left), truePeakDb(x.right));
}

float levelEffect(Mono& x, float targetLufs, float ceilingDbtp) {
    // Offset removal and fades change the waveform, so they come before the measurements that set
    // the gain.
    removeDc(x);
    fadeEdges(x, 0.002f, 0.005f);
    float gainDb = targetLufs - momentaryLufs(x);
    // The smaller gain wins: a target of -18 from -30 LUFS asks for +12 dB, but a -10 dBTP peak
    // under a -4 ceiling allows +6.
    gainDb = std::min(gainDb, ceilingDbtp - truePeakDb(x));
    scale(x, dbToGain(gainDb));
    return momentaryLufs(x);
}

float levelStereo(Stereo& x, float targetLufs, float ceilingDbtp) {
    float gainDb = targetLufs - integratedLufs(x);
    gainDb = std::min(gainDb, ceilingDbtp - truePeakDb(x));
    // Both sides take the same gain, which keeps the stereo balance.
    scale(x.left, dbToGain(gainDb));
    scale(x.right, dbToGain(gainDb));
    return integratedLufs(x);
}

}  // namespace sounds
