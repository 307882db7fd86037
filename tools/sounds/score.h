// SPDX-License-Identifier: MIT
// Helpers for writing the pieces: notes are placed in beats and converted to seconds here.
#pragma once

#include <vector>

#include "piece.h"

namespace sounds {

// One melody note: when (beats), what (MIDI), how long (beats).
struct Cue {
    double beat;
    float midi;
    double beats;
};

struct Chord {
    std::vector<float> voicing;  // pad notes, MIDI
    float root;                  // bass note, MIDI
};

inline void addCues(Track& track, const Tempo& tempo, const std::vector<Cue>& cues, float velocity,
                    float pan, double offsetBeats = 0.0) {
    for (const Cue& c : cues)
        track.notes.push_back({tempo.beats(c.beat + offsetBeats), float(tempo.beats(c.beats)),
                               c.midi, velocity, pan});
}

// Holds every voice of the chord for `beats`, spread a little across the stereo field.
inline void addChord(Track& pad, const Tempo& tempo, const Chord& chord, double beat, double beats,
                     float velocity) {
    auto count = chord.voicing.size();
    for (std::size_t i = 0; i < count; ++i) {
        float pan = count > 1 ? -0.4f + 0.8f * float(i) / float(count - 1) : 0.0f;
        pad.notes.push_back(
            {tempo.beats(beat), float(tempo.beats(beats)), chord.voicing[i], velocity, pan});
    }
}

// The pieces, one file each.
Piece titlePiece();   // "sound/Frostmere.ogg"
Piece playPiece();    // "sound/in_the_snow.ogg"
Piece resultPiece();  // "sound/result.ogg"

}  // namespace sounds
