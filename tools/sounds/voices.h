// SPDX-License-Identifier: MIT
// The instruments of the music. Each adds one note into a stereo bus at the note's start; a
// note never reads or writes outside the bus, so scores can run past the end of a piece.
// Voices that need randomness take a seed per note, so that a note sounds the same wherever
// it is placed: loops render every note twice and the two passes must match.
#pragma once

#include <cstdint>

#include "dsp.h"

namespace sounds {

struct Note {
    double start;    // seconds
    float seconds;   // held length; bells and plucks ring on after it
    float midi;      // pitch, fractional allowed
    float velocity;  // 0..1
    float pan;       // -1 left .. 1 right
};

// FM bell: the modulation index falls with the amplitude, so the strike is bright and the
// ring pure. Ratio 1.4 gives a church bell, 3.5 a celesta, 1.0 a glassy electric piano.
struct BellTone {
    float ratio, index, decay;  // decay: seconds to fall by e
    float lowPass;              // Hz
};
void addBell(Stereo& bus, const Note& n, const BellTone& tone);

// Detuned saws, low-passed, slow attack and release.
struct PadTone {
    int voices;
    float detuneCents;
    float attack, release;  // seconds
    float lowPass;          // Hz
};
void addPad(Stereo& bus, const Note& n, const PadTone& tone, std::uint64_t seed);

// Karplus-Strong string; brightness 0..1 shapes the pick and the loss filter.
struct PluckTone {
    float brightness;
    float decay;  // seconds to fall by e
};
void addPluck(Stereo& bus, const Note& n, const PluckTone& tone, std::uint64_t seed);

// Round sine bass with a touch of second harmonic.
void addBass(Stereo& bus, const Note& n);

// FM brass at 1:1 with the index following the envelope: the brighter, the louder.
void addBrass(Stereo& bus, const Note& n);

}  // namespace sounds
