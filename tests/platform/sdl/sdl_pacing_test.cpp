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

TEST(FramePacer, NeitherLoadingNorTheFirstPresentIsMadeUpAfterIt) {
    struct Case {
        const char* what;
        int loading_ms, first_present_ms;
    };
    const Case cases[] = {{"loading, nothing shown yet", 80, 0},
                          {"a first present that maps the window", 0, 40}};
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.Reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.loading_ms));
        pacer.Wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.first_present_ms));
        pacer.Shown();  // the first frame is out
        const Clock::time_point first = Clock::now();
        for (int i = 0; i < 3; ++i) {
            pacer.Wait();
            pacer.Shown();
        }
        // Three whole frames (50 ms), not a burst making up the wait.
        EXPECT_GE(MsSince(first), 45.0) << c.what;
    }
}

}  // namespace
