// SPDX-License-Identifier: MIT
// Loudness as a listener hears it: K-weighted loudness (ITU-R BS.1770, as EBU R128 meters
// measure it) through libebur128, and true peaks from its four-times oversampling. Effects are
// shorter than the 400 ms blocks of integrated loudness, so an effect's loudness is the loudest
// momentary (400 ms) loudness of the sound padded with silence on both sides. Levelling only
// ever applies one gain: nothing is clipped, limited or squared on the way.
#pragma once

#include "dsp.h"

namespace sounds {

float momentaryLufs(const Mono& x);  // loudest 400 ms window, the sound padded with silence
float integratedLufs(const Stereo& x);
float truePeakDb(const Mono& x);  // dBTP
float truePeakDb(const Stereo& x);

// One gain that brings the sound to the target loudness, or as close as the true-peak
// ceiling allows; returns the loudness reached.
float levelEffect(Mono& x, float targetLufs, float ceilingDbtp);
float levelStereo(Stereo& x, float targetLufs, float ceilingDbtp);

}  // namespace sounds
