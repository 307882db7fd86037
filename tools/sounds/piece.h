// SPDX-License-Identifier: MIT
// A piece of music as data: tracks of notes for the voices, and the mix around them.
// Rendering adds a dotted-eighth echo, then Freeverb over the whole mix, then levels it by
// its loudness.
#pragma once

#include <vector>

#include "voices.h"

namespace sounds {

enum class Voice { bell, pad, pluck, bass, brass };

struct Track {
    Voice voice;
    float level;
    float echo;  // send to the delay, 0..1
    BellTone bell{};
    PadTone pad{};
    PluckTone pluck{};
    std::vector<Note> notes{};
};

struct Piece {
    double seconds;  // the file's length; for a loop, one pass
    bool loop;       // rendered twice, second pass kept, so tails wrap around the seam
    std::vector<Track> tracks{};
    float delaySeconds, delayFeedback;
    float reverbRoom, reverbDamp, reverbWet;
    float lowPass;       // Hz over the whole mix; keeps the top free for the effects
    float loudnessLufs;  // integrated loudness the mix is levelled to
};

Stereo render(const Piece& piece);

// Tempo helper for writing scores in beats.
struct Tempo {
    double bpm;
    double beats(double b) const { return b * 60.0 / bpm; }
};

}  // namespace sounds
