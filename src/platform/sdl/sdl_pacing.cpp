// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_pacing.h"

#include <cerrno>
#include <ctime>

namespace {
constexpr int64_t kFramesPerSecond = 60;
constexpr int64_t kNsPerSecond = 1'000'000'000;
// A hitch of up to a tenth of a second is made up, so that per-frame speeds keep up with the
// clock; further behind (a stall, a debugger) a new run of deadlines starts rather than a burst.
constexpr int64_t kMaxFramesBehind = 6;

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * kNsPerSecond + t.tv_nsec;
}

int64_t FrameNs(int64_t frames) {
    return frames * kNsPerSecond / kFramesPerSecond;
}
}  // namespace

void FramePacer::Reset() {
    base_ns_ = 0;
    frames_ = 0;
}

void FramePacer::Shown() {
    // The deadlines count from the end of the first present, not from the start of loading nor
    // from before that present (which maps the window and may take a while): frames made up
    // for either would only come in a burst, ahead of a game that is still setting up.
    if (base_ns_ == 0) {
        base_ns_ = NowNs();
        frames_ = 0;
    }
}

void FramePacer::Wait() {
    if (!enabled_ || base_ns_ == 0) return;
    ++frames_;
    // From the frame count, not by adding a rounded period: no drift over a long run.
    const int64_t deadline = base_ns_ + FrameNs(frames_);
    const int64_t now = NowNs();
    if (now > deadline + FrameNs(kMaxFramesBehind)) {
        base_ns_ = now;
        frames_ = 0;
        return;
    }
    if (now >= deadline) return;
    // One sleep to the absolute deadline: the kernel wakes us on time without a spinning core,
    // and a signal that cuts it short only sends us back to the same deadline.
    const timespec until{static_cast<time_t>(deadline / kNsPerSecond),
                         static_cast<long>(deadline % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
