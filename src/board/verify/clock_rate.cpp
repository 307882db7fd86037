// SPDX-License-Identifier: MIT
#include "board/verify/clock_rate.h"

#include <cstddef>

namespace verify {

std::string CheckClockRate(const std::vector<int32_t>& clocks) {
    for (std::size_t i = 1; i < clocks.size(); ++i)
        if (clocks[i] < clocks[i - 1])
            return "the clock goes back from " + std::to_string(clocks[i - 1]) + " to " +
                   std::to_string(clocks[i]) + " ms";
    if (clocks.size() < 2) return {};
    // Frames that begin within one second of the game's clock, each frame's second in turn.
    std::size_t end = 0;
    for (std::size_t first = 0; first < clocks.size(); ++first) {
        while (end < clocks.size() && int64_t{clocks[end]} - clocks[first] < 1000) ++end;
        if (end - first > kMostFramesInOneSecond)
            return std::to_string(end - first) + " frames in the second from " +
                   std::to_string(clocks[first]) + " ms";
    }
    const int64_t span = int64_t{clocks.back()} - clocks.front();
    const auto frames = static_cast<int64_t>(clocks.size() - 1);
    if (frames * 1000 > kMostFramesPerSecondOverall * span)
        return std::to_string(frames) + " frames in " + std::to_string(span) +
               " ms of the game's clock";
    return {};
}

}  // namespace verify
