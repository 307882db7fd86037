// SPDX-License-Identifier: MIT
#include "board/verify/clock_rate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// `frames` frames `step` ms apart, from `start`.
std::vector<int32_t> Steady(int frames, double step, int32_t start = 5000) {
    // Flooring i * step, not adding up rounded steps, keeps each clock within 1 ms: at 1000/60
    // they run 5000, 5016, 5033, 5050.
    std::vector<int32_t> clocks;
    for (int i = 0; i < frames; ++i)
        clocks.push_back(start + static_cast<int32_t>(std::floor(i * step)));
    return clocks;
}

TEST(ClockRate, RealLoopsPassAndSlowedClocksDoNot) {
    // Frame counts are the rate times 120 seconds plus one for the frame at the start: 60.9 * 120
    // + 1 = 7309.
    const struct {
        const char* what;
        std::vector<int32_t> clocks;
        bool ok;
    } cases[] = {
        {"no frames", {}, true},
        {"one frame", {7}, true},
        {"60 Hz over two minutes", Steady(7201, 1000.0 / 60), true},
        {"60.9 Hz over two minutes", Steady(7309, 1000.0 / 60.9), true},
        {"a clock at half speed", Steady(14401, 1000.0 / 120), false},
        {"62 Hz: each second passes, the whole does not", Steady(7441, 1000.0 / 62), false},
        {"two frames on one millisecond", {100, 100}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(verify::CheckClockRate(c.clocks).empty(), c.ok) << c.what;
}

// 50 Hz overall, with `burst` frames 15 ms apart crammed into one second in the middle.
std::vector<int32_t> WithBurst(int burst) {
    std::vector<int32_t> clocks = Steady(3000, 20.0);
    // The first slow run ends at 5000 + 2999 * 20 = 64980, so the burst starts at 65980 and the
    // second slow run at 66980. A burst of 63 spans 62 * 15 = 930 ms, inside that second, and time
    // never steps back.
    for (const auto& part : {Steady(burst, 15.0, clocks.back() + 1000),
                             Steady(3000, 20.0, clocks.back() + 1000 + 1000)})
        clocks.insert(clocks.end(), part.begin(), part.end());
    return clocks;
}

TEST(ClockRate, OneFastSecondInASlowGameIsRefused) {
    // The boundary from both sides: 62 frames in a second pass, 63 do not.
    EXPECT_EQ(verify::CheckClockRate(WithBurst(62)), "");
    EXPECT_NE(verify::CheckClockRate(WithBurst(63)).find("63 frames in the second"),
              std::string::npos);
}

TEST(ClockRate, ABackwardStepIsNamed) {
    EXPECT_NE(verify::CheckClockRate({0, 17, 33, 20, 50}).find("goes back from 33 to 20"),
              std::string::npos);
}

}  // namespace
