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

}  // namespace

float shortTermLoudnessDb(const Mono& x) {
    return gainToDb(loudestWindowRms(x, samplesFor(kLoudnessWindowSeconds)));
}

void levelEffect(Mono& x, float targetDb) {
    removeDc(x);
    fadeEdges(x, 0.002f, 0.005f);
    float ceiling = dbToGain(kCeilingDb);
    // Limiting lowers the loudness a little, so level and limit again until both hold.
    for (int round = 0; round < 6; ++round) {
        scale(x, dbToGain(targetDb - shortTermLoudnessDb(x)));
        if (peakOf(x) <= ceiling) break;
        softLimit(x, ceiling);
    }
    float peak = peakOf(x);
    if (peak > ceiling) scale(x, ceiling / peak);
}

void levelStereo(Stereo& x, float targetDb) {
    Mono middle(x.frames());
    for (std::size_t i = 0; i < middle.size(); ++i) middle[i] = 0.5f * (x.left[i] + x.right[i]);
    float gain = dbToGain(targetDb - shortTermLoudnessDb(middle));
    float peak = gain * std::max(peakOf(x.left), peakOf(x.right));
    float ceiling = dbToGain(kCeilingDb);
    if (peak > ceiling) gain *= ceiling / peak;
    scale(x.left, gain);
    scale(x.right, gain);
}

}  // namespace sounds
