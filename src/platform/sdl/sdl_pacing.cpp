#include "platform/sdl/sdl_pacing.h"

#include <SDL2/SDL.h>

#include <thread>

namespace {
constexpr uint64_t kFramesPerSecond = 60;
// A hitch of up to a tenth of a second is made up, so that per-frame speeds keep up with the
// clock; further behind (a stall, a debugger) a new run of deadlines starts rather than a burst.
constexpr uint64_t kMaxFramesBehind = 6;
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
        if (left_ms > kSpinMs)
            SDL_Delay(static_cast<uint32_t>(left_ms - kSpinMs));
        else
            std::this_thread::yield();  // spin, but let a busy machine's other work run
        now = SDL_GetPerformanceCounter();
    }
}
