// SPDX-License-Identifier: MIT
#include "platform/sdl_audio/sdl_limiter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr float kReleaseSeconds = 0.08f;

}  // namespace

void Limiter::Reset(SDL_AudioFormat format, int channels, int rate) {
    format_ = format;
    channels_ = std::max(channels, 1);
    release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * float(std::max(rate, 1))));
    // One frame shorter than the window, so that the frame leaving is still in it.
    delay_.assign(std::size_t(kLookAheadFrames - 1) * std::size_t(channels_), 0.0f);
    delay_pos_ = 0;
    wanted_.assign(kLookAheadFrames, 1.0f);
    held_.assign(kLookAheadFrames, 1.0f);
    pos_ = 0;
    envelope_ = 1.0f;
    cut_ = 0.0f;
    held_sum_ = kLookAheadFrames;
    below_one_ = 0;
}

// The gain for the frame leaving the delay line now, given the peak of the frame entering it.
// The gain reaches what the loudest frame in the window needs by the time that frame leaves:
// the window's minimum is held, recovers slowly, and is averaged over the window, so it
// bends down smoothly and is already low enough when the peak comes out.
float Limiter::NextGain(float peak) {
    wanted_[std::size_t(pos_)] = peak > kCeiling ? kCeiling / peak : 1.0f;
    const float lowest = *std::min_element(wanted_.begin(), wanted_.end());
    // Kept as the distance below 1, which float holds finely all the way back up.
    cut_ = std::max(1.0f - lowest, cut_ * (1.0f - release_));
    if (cut_ < 1e-6f) cut_ = 0.0f;
    envelope_ = 1.0f - cut_;
    float& slot = held_[std::size_t(pos_)];
    below_one_ += (envelope_ < 1.0f) - (slot < 1.0f);
    held_sum_ += double(envelope_) - double(slot);
    slot = envelope_;
    if (below_one_ == 0) {
        held_sum_ = kLookAheadFrames;  // no drift from the running sum
        return 1.0f;
    }
    return float(held_sum_ / kLookAheadFrames);
}

template <typename Sample>
void Limiter::Run(Sample* samples, int frames, float full_scale) {
    const std::size_t ch = std::size_t(channels_);
    for (int f = 0; f < frames; ++f) {
        Sample* frame = samples + std::size_t(f) * ch;
        float* slot = delay_.data() + std::size_t(delay_pos_) * ch;
        float peak = 0.0f;
        for (std::size_t c = 0; c < ch; ++c)
            peak = std::max(peak, std::abs(float(frame[c]) / full_scale));
        const float gain = NextGain(peak);
        for (std::size_t c = 0; c < ch; ++c) {
            const float out = slot[c];
            slot[c] = float(frame[c]);
            if constexpr (std::is_integral_v<Sample>)
                frame[c] = Sample(gain == 1.0f ? out : std::lround(out * gain));
            else
                frame[c] = Sample(out * gain);
        }
        pos_ = (pos_ + 1) % kLookAheadFrames;
        delay_pos_ = (delay_pos_ + 1) % (kLookAheadFrames - 1);
    }
}

void Limiter::Process(std::uint8_t* bytes, int len) {
    if (delay_.empty() || len <= 0) return;
    if (format_ == AUDIO_S16SYS) {
        const int frames = len / int(sizeof(std::int16_t) * std::size_t(channels_));
        Run(reinterpret_cast<std::int16_t*>(bytes), frames, 32768.0f);
    } else if (format_ == AUDIO_F32SYS) {
        const int frames = len / int(sizeof(float) * std::size_t(channels_));
        Run(reinterpret_cast<float*>(bytes), frames, 1.0f);
    }
}
