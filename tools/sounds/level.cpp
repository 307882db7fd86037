// SPDX-License-Identifier: MIT
#include "level.h"

namespace sounds {

namespace {

// Transparent below the knee, then bends smoothly toward the ceiling without reaching it.
void softLimit(Mono& x, float ceiling) {
    float knee = 0.7f * ceiling, room = ceiling - knee;
    for (float& v : x) {
        float a = std::abs(v);
        if (a > knee) v = std::copysign(knee + room * std::tanh((a - knee) / room), v);
    }
}

Mono aWeightedRaw(const Mono& x) {
    OnePole low1(20.6f), low2(20.6f), mid1(107.7f), mid2(737.9f), top1(12194.0f), top2(12194.0f);
    Mono y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = top2.lp(top1.lp(mid2.hp(mid1.hp(low2.hp(low1.hp(x[i]))))));
    return y;
}

// The filter's own gain at 1 kHz, measured once on a steady tone.
float gainAt1k() {
    static const float gain = [] {
        Mono tone(samplesFor(0.5));
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = std::sin(kTwoPi * 1000.0f * float(i) / kRate);
        Mono heard = aWeightedRaw(tone);
        Mono second(heard.begin() + long(heard.size() / 2), heard.end());
        return rmsOf(second) / (1.0f / std::sqrt(2.0f));
    }();
    return gain;
}

}  // namespace

Mono aWeighted(const Mono& x) {
    Mono y = aWeightedRaw(x);
    scale(y, 1.0f / gainAt1k());
    return y;
}

float shortTermLoudnessDb(const Mono& x) {
    return gainToDb(loudestWindowRms(aWeighted(x), samplesFor(kLoudnessWindowSeconds)));
}

void levelEffect(Mono& x, float targetDb, float ceilingDb) {
    removeDc(x);
    fadeEdges(x, 0.002f, 0.005f);
    float ceiling = dbToGain(ceilingDb);
    // Limiting lowers the loudness a little, so level and limit again until both hold.
    for (int round = 0; round < 6; ++round) {
        scale(x, dbToGain(targetDb - shortTermLoudnessDb(x)));
        if (peakOf(x) <= ceiling) break;
        softLimit(x, ceiling);
    }
    // Rounding off lopsided peaks moves the centre a little.
    removeDc(x);
    fadeEdges(x, 0.002f, 0.005f);
    float peak = peakOf(x);
    if (peak > ceiling) scale(x, ceiling / peak);
}

void levelStereo(Stereo& x, float targetDb, float ceilingDb) {
    Mono middle(x.frames());
    for (std::size_t i = 0; i < middle.size(); ++i) middle[i] = 0.5f * (x.left[i] + x.right[i]);
    float gain = dbToGain(targetDb - shortTermLoudnessDb(middle));
    float peak = gain * std::max(peakOf(x.left), peakOf(x.right));
    float ceiling = dbToGain(ceilingDb);
    if (peak > ceiling) gain *= ceiling / peak;
    scale(x.left, gain);
    scale(x.right, gain);
}

}  // namespace sounds
