// SPDX-License-Identifier: MIT
// The pacer's deadlines count from the first frame shown. Only a lower bound on time is
// checked: a busy machine makes waits longer, never shorter.
#include "platform/sdl/sdl_pacing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

TEST(FramePacer, LoadingBeforeTheFirstFrameIsNotMadeUpAfterIt) {
    FramePacer pacer;
    pacer.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));  // loading, nothing shown yet
    pacer.Wait();                                                // the first frame is out
    const Clock::time_point first = Clock::now();
    for (int i = 0; i < 3; ++i) pacer.Wait();
    // Three whole frames (50 ms), not a burst making up the load.
    EXPECT_GE(MsSince(first), 45.0);
}

}  // namespace
