// One loudness for every effect: the loudest 50 ms of a sound is levelled to a target RMS, and
// peaks above the ceiling are rounded off by a soft knee rather than turning the sound down.
#pragma once

#include "dsp.h"

namespace sounds {

constexpr float kLoudnessWindowSeconds = 0.05f;
constexpr float kCeilingDb = -1.0f;

float shortTermLoudnessDb(const Mono& x);
void levelEffect(Mono& x, float targetDb);
// The same measure on the middle of a stereo sound; peaks are only ever turned down here.
void levelStereo(Stereo& x, float targetDb);

}  // namespace sounds
