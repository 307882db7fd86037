// SPDX-License-Identifier: MIT
// What the frames of a window run cost and how well they kept time, printed as one line on
// standard error at the end when FROSTMERE_FRAME_STATS is set (the benchmarks read it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FrameStats {
public:
    // Starts a run; on only when FROSTMERE_FRAME_STATS is set to something other than "0".
    void Start();
    // One call after each present.
    void Presented();
    // Prints the line (when on and frames were shown) and stops.
    void Finish(const std::string& renderer);

private:
    bool on_ = false;
    int64_t start_ns_ = 0;
    int64_t last_ns_ = 0;
    double start_cpu_s_ = 0;
    std::vector<float> intervals_ms_;
};
