// SPDX-License-Identifier: MIT
// One loudness per group of effects: the loudest 50 ms of a sound, heard through an A-weighting
// filter (so a low thud and a bright crunch that measure alike also sound alike), is levelled
// to a target, and peaks above the group's ceiling are rounded off by a soft knee.
#pragma once

#include "dsp.h"

namespace sounds {

constexpr float kLoudnessWindowSeconds = 0.05f;

// The A-weighting curve from its analogue poles (20.6, 107.7, 737.9 and 12194 Hz), 0 dB at 1 kHz.
Mono aWeighted(const Mono& x);
float shortTermLoudnessDb(const Mono& x);  // A-weighted
void levelEffect(Mono& x, float targetDb, float ceilingDb);
// The same measure on the middle of a stereo sound; peaks are only ever turned down here.
void levelStereo(Stereo& x, float targetDb, float ceilingDb);

}  // namespace sounds
