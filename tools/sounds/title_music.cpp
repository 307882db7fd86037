// SPDX-License-Identifier: MIT
// Title music: 16 bars at 96 BPM (40 s), D minor pentatonic, looped. A glassy bell sings over
// a slow pad, a music-box celesta sparkles above, a soft harp keeps the pulse.
#include "score.h"

namespace sounds {

namespace {

const Tempo kTempo{96.0};
constexpr int kBars = 16;

// Two bars per chord: Dm, Bbmaj7, F, Cadd9, Dm, Bbmaj7, Gm7, Csus2 (which leans back to Dm).
const Chord kChords[8] = {
    {{50, 57, 62, 65}, 38}, {{46, 53, 57, 62}, 34}, {{48, 53, 57, 60}, 41}, {{48, 55, 60, 64}, 36},
    {{50, 57, 62, 65}, 38}, {{46, 53, 57, 62}, 34}, {{50, 55, 58, 65}, 43}, {{48, 55, 62, 64}, 36},
};

// clang-format off
const std::vector<Cue> kMelody = {
    // A G F D | F G | A . C | A G F
    {0, 81, 1.5}, {1.5, 79, 0.5}, {2, 77, 1}, {3, 74, 1},
    {4, 77, 2}, {6, 79, 2},
    {8, 81, 3}, {11, 84, 1},
    {12, 81, 2}, {14, 79, 1}, {15, 77, 1},
    // G F C | D F G | G . D | C
    {16, 79, 1.5}, {17.5, 77, 0.5}, {18, 72, 2},
    {20, 74, 1}, {21, 77, 1}, {22, 79, 2},
    {24, 79, 3}, {27, 74, 1},
    {28, 72, 4},
    // The answer, a breath higher: D C A | G A F | D F G | A
    {32, 86, 1.5}, {33.5, 84, 0.5}, {34, 81, 2},
    {36, 79, 1}, {37, 81, 1}, {38, 77, 2},
    {40, 74, 2}, {42, 77, 1}, {43, 79, 1},
    {44, 81, 4},
    // G F D | F D C | D . C | D
    {48, 79, 1.5}, {49.5, 77, 0.5}, {50, 74, 2},
    {52, 77, 2}, {54, 74, 1}, {55, 72, 1},
    {56, 74, 3}, {59, 72, 1},
    {60, 74, 4},
};
// clang-format on

}  // namespace

Piece titlePiece() {
    Track bell{
        .voice = Voice::bell, .level = 0.55f, .echo = 0.45f, .bell = {3.5f, 2.2f, 1.3f, 6000.0f}};
    addCues(bell, kTempo, kMelody, 0.8f, 0.1f);

    Track celesta{
        .voice = Voice::bell, .level = 0.24f, .echo = 0.7f, .bell = {4.0f, 1.2f, 0.5f, 7000.0f}};
    Track pad{
        .voice = Voice::pad, .level = 0.22f, .echo = 0.0f, .pad = {5, 7.0f, 1.6f, 1.8f, 1100.0f}};
    Track harp{.voice = Voice::pluck, .level = 0.32f, .echo = 0.2f, .pluck = {0.45f, 1.4f}};
    Track bass{.voice = Voice::bass, .level = 0.38f, .echo = 0.0f};

    Rng rng(0x71713);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar / 2];
        double beat = bar * 4.0;
        if (bar % 2 == 0) addChord(pad, kTempo, chord, beat, 8.0, 0.7f);
        bass.notes.push_back({kTempo.beats(beat), float(kTempo.beats(3.6)), chord.root, 0.8f, 0});
        // Harp: root, fifth and tenth in a lilting 3 + 3 + 2 pattern.
        const float harpNotes[3] = {chord.root + 12, chord.voicing[1], chord.voicing[2]};
        const double harpBeats[3] = {0.0, 1.5, 3.0};
        for (int k = 0; k < 3; ++k)
            harp.notes.push_back({kTempo.beats(beat + harpBeats[k]), float(kTempo.beats(1.5)),
                                  harpNotes[k], k == 0 ? 0.8f : 0.55f, -0.3f});
        // Celesta: chord tones two octaves up on the off-beats, some left out.
        for (int k = 0; k < 4; ++k) {
            if (rng.uniform() < 0.35f) continue;
            float midi = chord.voicing[std::size_t(rng.below(4))] + 24.0f;
            celesta.notes.push_back({kTempo.beats(beat + k + 0.5), float(kTempo.beats(0.5)), midi,
                                     rng.range(0.4f, 0.7f), rng.range(-0.7f, 0.7f)});
        }
    }

    Piece piece{.seconds = kTempo.beats(kBars * 4.0),
                .loop = true,
                .delaySeconds = float(kTempo.beats(0.75)),
                .delayFeedback = 0.35f,
                .reverbRoom = 0.82f,
                .reverbDamp = 0.35f,
                .reverbWet = 0.28f,
                .lowPass = 9000.0f,
                .loudnessLufs = -16.5f};
    piece.tracks = {std::move(pad), std::move(bass), std::move(harp), std::move(bell),
                    std::move(celesta)};
    return piece;
}

}  // namespace sounds
