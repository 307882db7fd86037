// SPDX-License-Identifier: MIT
// Play music: 40 bars at 80 BPM (120 s) and a last ring, A minor pentatonic. Plays under the
// footsteps, so it stays sparse and soft: pad, a low harp figure, bells and a high airy pad
// that carry it above the footsteps' thuds without reaching their crunch.
#include "score.h"

namespace sounds {

namespace {

const Tempo kTempo{80.0};
constexpr int kBars = 40;
constexpr double kTail = 1.5;  // seconds after the last bar for the final chord to fade

// Two bars per chord: Am(add9), Fmaj7, Cadd9, Em7.
const Chord kChords[4] = {
    {{45, 52, 59, 60}, 33},
    {{41, 48, 52, 57}, 29},
    {{48, 55, 62, 64}, 36},
    {{40, 47, 55, 62}, 28},
};

// A minor pentatonic, an octave above the middle of the keyboard: bells that can be heard.
const float kScale[] = {69, 72, 74, 76, 79, 81, 84};
constexpr int kScaleSize = 7;

// A short phrase by a random walk on the scale; rests are as likely as notes.
void addPhrase(Track& bells, Rng& rng, double startBeat, int beats) {
    int degree = 2 + rng.below(3);
    for (double b = 0; b < beats; b += 1.0) {
        if (rng.uniform() < 0.55f) continue;
        degree = std::clamp(degree + rng.below(5) - 2, 0, kScaleSize - 1);
        double length = 1.0 + rng.below(3);
        bells.notes.push_back({kTempo.beats(startBeat + b), float(kTempo.beats(length)),
                               kScale[degree], rng.range(0.45f, 0.7f), rng.range(-0.4f, 0.4f)});
        b += length - 1.0;
    }
}

}  // namespace

Piece playPiece() {
    Track pad{
        .voice = Voice::pad, .level = 0.3f, .echo = 0.0f, .pad = {4, 6.0f, 3.0f, 3.0f, 700.0f}};
    Track harp{.voice = Voice::pluck, .level = 0.4f, .echo = 0.25f, .pluck = {0.25f, 1.6f}};
    Track bells{
        .voice = Voice::bell, .level = 0.55f, .echo = 0.5f, .bell = {3.5f, 1.4f, 1.6f, 3000.0f}};
    Track deep{
        .voice = Voice::bell, .level = 0.3f, .echo = 0.2f, .bell = {1.4f, 2.5f, 3.0f, 1500.0f}};
    Track bass{.voice = Voice::bass, .level = 0.35f, .echo = 0.0f};
    Track air{
        .voice = Voice::pad, .level = 0.25f, .echo = 0.0f, .pad = {3, 7.0f, 4.0f, 3.0f, 3200.0f}};

    Rng rng(0x5e0f1e1d);
    for (int bar = 0; bar < kBars; bar += 2) {
        const Chord& chord = kChords[(bar / 2) % 4];
        double beat = bar * 4.0;
        bool last = bar + 2 >= kBars;
        // The final Am rings into the tail instead of moving on.
        double hold = last ? 8.0 + (kTail - pad.pad.release) / kTempo.beats(1.0) : 8.0;
        addChord(pad, kTempo, chord, beat, hold, 0.7f);
        // Everything speaks from the first bar to the last, so the game opens and closes at
        // the level of the rest (its last twelve seconds were 2 dB under them).
        Chord high = chord;
        for (float& note : high.voicing) note += 24;
        addChord(air, kTempo, high, beat, hold, 0.6f);
        bass.notes.push_back(
            {kTempo.beats(beat), float(kTempo.beats(7.0)), chord.root + 12, 0.7f, 0.0f});
        // A deep bell marks every fourth chord, the first from the very start, and the last.
        if (bar % 8 == 0 || last)
            deep.notes.push_back({kTempo.beats(beat), 3.0f, chord.root + 24, 0.6f, 0});

        bool harpPlays = !last;
        for (int half = 0; harpPlays && half < 2; ++half) {
            double b = beat + half * 4.0;
            const float figure[3] = {chord.voicing[0] + 12, chord.voicing[1] + 12,
                                     chord.voicing[2]};
            harp.notes.push_back(
                {kTempo.beats(b), float(kTempo.beats(2)), figure[0], 0.7f, -0.25f});
            if (rng.uniform() < 0.7f)
                harp.notes.push_back(
                    {kTempo.beats(b + 1.5), float(kTempo.beats(1.5)), figure[1], 0.5f, 0.2f});
            harp.notes.push_back(
                {kTempo.beats(b + 3), float(kTempo.beats(1)), figure[2], 0.45f, -0.1f});
        }
        // Bells speak in the middle section and answer briefly from there to the end.
        if ((bar < 12 && bar % 4 == 0) || (bar >= 16 && bar < 28) || (bar >= 30 && bar % 4 == 2))
            addPhrase(bells, rng, beat, 8);
    }
    // The harp's last word is the tonic, so the ending settles.
    harp.notes.push_back({kTempo.beats(38 * 4.0), float(kTempo.beats(4)), 57, 0.6f, 0});

    Piece piece{.seconds = kTempo.beats(kBars * 4.0) + kTail,
                .loop = false,
                .delaySeconds = float(kTempo.beats(0.75)),
                .delayFeedback = 0.3f,
                .reverbRoom = 0.8f,
                .reverbDamp = 0.45f,
                .reverbWet = 0.3f,
                .lowPass = 6000.0f,
                .loudnessLufs = -31.0f};
    piece.tracks = {std::move(pad),  std::move(bass),  std::move(harp),
                    std::move(deep), std::move(bells), std::move(air)};
    return piece;
}

}  // namespace sounds
