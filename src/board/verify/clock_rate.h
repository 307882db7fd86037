// SPDX-License-Identifier: MIT
// A slowed clock gives more moves per second of the game, so a hunt's frames are held to the
// rate of a real 60 Hz loop, measured by the game's own clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace verify {

constexpr int kMostFramesPerSecondOverall = 61;
constexpr int kMostFramesInOneSecond = 62;

// `clocks`: the clock each frame of the game read, in order. Empty when the rate is that of a
// real loop; else why not (a clock going backwards, too many frames over the game or in one
// second of it).
std::string CheckClockRate(const std::vector<int32_t>& clocks);

}  // namespace verify
