// SPDX-License-Identifier: MIT
// A look-ahead peak limiter for the final mix. Every sound is levelled with headroom, but any
// number of them may overlap: whatever would pass the ceiling is turned down smoothly, a little
// ahead of the peak, instead of being cut off at full scale. Below the ceiling it changes
// nothing: the mix comes out sample for sample, only kDelayFrames later.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <vector>

class Limiter {
public:
    static constexpr int kLookAheadFrames = 96;  // about 2 ms at 44.1 kHz: the attack
    static constexpr int kDelayFrames = kLookAheadFrames - 1;
    static constexpr float kCeiling = 0.89f;  // -1 dBFS

    // Clears the history; formats other than signed 16-bit and float pass unchanged.
    void Reset(SDL_AudioFormat format, int channels, int rate);
    // In place, on interleaved frames; the audio thread calls it with whatever the mix holds.
    void Process(std::uint8_t* bytes, int len);

private:
    template <typename Sample>
    void Run(Sample* samples, int frames, float full_scale);
    float NextGain(float peak);

    SDL_AudioFormat format_ = AUDIO_S16SYS;
    int channels_ = 2;
    float release_ = 0.0f;      // fraction of the way back to 1 the gain recovers per frame
    std::vector<float> delay_;  // kDelayFrames frames of samples, a ring
    int delay_pos_ = 0;
    std::vector<float> wanted_;  // gain each frame of the window needs, a ring
    std::vector<float> held_;    // the released gain over the window, a ring, averaged
    int pos_ = 0;
    float envelope_ = 1.0f;
    float cut_ = 0.0f;  // 1 - envelope_
    double held_sum_ = kLookAheadFrames;
    int below_one_ = 0;  // entries of held_ under 1: while none, the gain is exactly 1
};
