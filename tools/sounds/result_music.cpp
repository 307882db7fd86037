// SPDX-License-Identifier: MIT
// Result music: 8 bars at 96 BPM (20 s), G major pentatonic, looped: a warmer, lighter reply
// to the title, with the same bell, a music box and a walking harp.
#include "score.h"

namespace sounds {

namespace {

const Tempo kTempo{96.0};
constexpr int kBars = 8;

// One bar per chord: G6, Em7, Cadd9, Dsus, G6, Em7, Am7, D(add9).
const Chord kChords[kBars] = {
    {{55, 59, 62, 64}, 43}, {{52, 55, 59, 62}, 40}, {{55, 60, 62, 64}, 36}, {{50, 57, 62, 67}, 38},
    {{55, 59, 62, 64}, 43}, {{52, 55, 59, 62}, 40}, {{55, 57, 60, 64}, 45}, {{50, 57, 62, 64}, 38},
};

const std::vector<Cue> kMelody = {
    {0, 83, 1},    {1, 86, 1},      {2, 88, 2},   // B D E
    {4, 86, 1.5},  {5.5, 83, 0.5},  {6, 79, 2},   // D B G
    {8, 81, 1},    {9, 83, 1},      {10, 76, 2},  // A B E
    {12, 81, 3},   {15, 74, 1},                   // A . . D
    {16, 79, 1},   {17, 83, 1},     {18, 86, 2},  // G B D
    {20, 88, 1.5}, {21.5, 86, 0.5}, {22, 83, 2},  // E D B
    {24, 81, 2},   {26, 76, 1},     {27, 79, 1},  // A E G
    {28, 81, 4},                                  // A, leaning back to B
};

}  // namespace

Piece resultPiece() {
    Track bell{
        .voice = Voice::bell, .level = 0.5f, .echo = 0.45f, .bell = {3.5f, 2.0f, 1.2f, 6000.0f}};
    addCues(bell, kTempo, kMelody, 0.8f, 0.0f);
    Track musicBox{
        .voice = Voice::bell, .level = 0.2f, .echo = 0.6f, .bell = {4.0f, 1.0f, 0.45f, 7000.0f}};
    Track pad{
        .voice = Voice::pad, .level = 0.2f, .echo = 0.0f, .pad = {4, 6.0f, 0.8f, 1.2f, 1400.0f}};
    Track harp{.voice = Voice::pluck, .level = 0.3f, .echo = 0.2f, .pluck = {0.5f, 1.2f}};
    Track bass{.voice = Voice::bass, .level = 0.35f, .echo = 0.0f};

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar];
        double beat = bar * 4.0;
        addChord(pad, kTempo, chord, beat, 4.0, 0.7f);
        bass.notes.push_back({kTempo.beats(beat), float(kTempo.beats(1.8)), chord.root, 0.8f, 0});
        bass.notes.push_back(
            {kTempo.beats(beat + 2), float(kTempo.beats(1.8)), chord.root + 7, 0.6f, 0});
        // Harp walks up the chord in quarters; the music box climbs it in eighths on top.
        for (int k = 0; k < 4; ++k)
            harp.notes.push_back({kTempo.beats(beat + k), float(kTempo.beats(1)),
                                  chord.voicing[std::size_t(k)], k == 0 ? 0.7f : 0.5f, -0.3f});
        for (int k = 0; k < 8; k += 2)
            musicBox.notes.push_back({kTempo.beats(beat + 0.5 * k + 0.5), float(kTempo.beats(0.5)),
                                      chord.voicing[std::size_t(k / 2)] + 24, 0.5f,
                                      k % 4 == 0 ? 0.5f : -0.5f});
    }

    Piece piece{.seconds = kTempo.beats(kBars * 4.0),
                .loop = true,
                .delaySeconds = float(kTempo.beats(0.75)),
                .delayFeedback = 0.3f,
                .reverbRoom = 0.78f,
                .reverbDamp = 0.35f,
                .reverbWet = 0.25f,
                .lowPass = 9000.0f,
                .loudnessLufs = -17.0f};
    piece.tracks = {std::move(pad), std::move(bass), std::move(harp), std::move(bell),
                    std::move(musicBox)};
    return piece;
}

}  // namespace sounds
