#include "sdl_pacing.h"

#include <SDL2/SDL.h>

namespace {
constexpr uint64_t kFramesPerSecond = 60;
// Further behind than this (a stall, a debugger, a slow machine): start a new run of deadlines
// rather than burst through the missed frames.
constexpr uint64_t kMaxFramesBehind = 3;
// SDL_Delay may oversleep by a millisecond or so; the rest is spun.
constexpr uint64_t kSpinMs = 2;
}  // namespace

void FramePacer::Reset() {
    base_ = SDL_GetPerformanceCounter();
    frames_ = 0;
}

void FramePacer::Wait() {
    if (!enabled_) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    if (base_ == 0) Reset();
    ++frames_;
    // From the frame count, not by adding a rounded period: no drift over a long run.
    const uint64_t deadline = base_ + frames_ * freq / kFramesPerSecond;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now > deadline + kMaxFramesBehind * freq / kFramesPerSecond) {
        base_ = now;
        frames_ = 0;
        return;
    }
    while (now < deadline) {
        const uint64_t left_ms = (deadline - now) * 1000 / freq;
        if (left_ms > kSpinMs) SDL_Delay(static_cast<uint32_t>(left_ms - kSpinMs));
        now = SDL_GetPerformanceCounter();
    }
}
