// SPDX-License-Identifier: MIT
// The time-up fanfare: a brass call up the C major triad to a held chord, about 2.5 s.
#include "clips.h"
#include "piece.h"

namespace sounds {

// Builds the fanfare from three tracks of notes, a lead, a chord section and a bass, and renders
// them as one piece under its asset path.
StereoClip fanfareClip() {
    Track lead{.voice = Voice::brass, .level = 0.6f, .echo = 0.15f};
    // da-da-da DAAH da-DAAAH
    lead.notes = {{0.00, 0.09f, 67, 0.75f, 0.1f}, {0.12, 0.09f, 72, 0.8f, 0.1f},
                  {0.24, 0.09f, 76, 0.85f, 0.1f}, {0.36, 0.38f, 79, 1.0f, 0.1f},
                  {0.82, 0.10f, 76, 0.8f, 0.1f},  {0.96, 1.25f, 84, 1.0f, 0.1f}};
    // The notes at 0.96 form the final chord: 72, 76 and 67 are C, E and G, between the lead's 84
    // and the bass's 36, both C.
    Track section{.voice = Voice::brass, .level = 0.45f, .echo = 0.0f};
    section.notes = {{0.96, 1.25f, 72, 0.8f, -0.4f},
                     {0.96, 1.25f, 76, 0.75f, 0.4f},
                     {0.96, 1.25f, 67, 0.7f, -0.1f},
                     {0.36, 0.38f, 64, 0.6f, -0.3f}};
    Track bass{.voice = Voice::bass, .level = 0.5f, .echo = 0.0f};
    bass.notes = {{0.36, 0.4f, 48, 0.8f, 0}, {0.96, 1.2f, 36, 1.0f, 0}};

    // The last notes end at 0.96 + 1.25 = 2.21, which leaves about 0.7 s for the echo and reverb
    // to fade.
    Piece piece{.seconds = 2.9,
                .loop = false,
                .delaySeconds = 0.15f,
                .delayFeedback = 0.2f,
                .reverbRoom = 0.7f,
                .reverbDamp = 0.4f,
                .reverbWet = 0.35f,
                .lowPass = 12000.0f,
                .loudnessLufs = -16.0f};
    // The tracks are moved from here, so finish their notes before this line.
    piece.tracks = {std::move(bass), std::move(section), std::move(lead)};
    return {"sound/finish_sound.mp3", render(piece)};
}

}  // namespace sounds
