// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_frame_stats.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
// Times the gaps between presented frames and prints a summary to stderr. Start reads
// FROSTMERE_FRAME_STATS and clears the samples, Presented adds an interval for each frame after
// the first, and Finish works out the figures and stops the recording. The monotonic clock keeps
// wall clock changes out of the intervals.
int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// The whole process: the renderer's own threads (llvmpipe's) count too.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
}  // namespace

void FrameStats::Start() {
    const char* env = std::getenv("FROSTMERE_FRAME_STATS");
    on_ = env && *env && std::string(env) != "0";
    intervals_ms_.clear();
    start_ns_ = last_ns_ = 0;
    start_cpu_s_ = ProcessCpuSeconds();
}

void FrameStats::Presented() {
    if (!on_) return;
    const int64_t now = NowNs();
    // The first present also waits for the window to show: the run starts after it.
    if (last_ns_ == 0) {
        start_ns_ = now;
        start_cpu_s_ = ProcessCpuSeconds();
    } else {
        intervals_ms_.push_back(static_cast<float>(now - last_ns_) / 1e6f);
    }
    last_ns_ = now;
}

void FrameStats::Finish(const std::string& renderer) {
    // Fewer than two presents leave no interval, and the averages below would divide by zero.
    if (!on_ || intervals_ms_.empty()) {
        on_ = false;
        return;
    }
    const double n = static_cast<double>(intervals_ms_.size());
    const double seconds = static_cast<double>(last_ns_ - start_ns_) / 1e9;
    // The intervals join end to end, so their sum is last minus start: 3 intervals over 0.06 s
    // give a mean of 20 ms.
    const double mean = seconds * 1000 / n;
    double sq = 0, longest = 0;
    int over20 = 0, over33 = 0;
    for (float ms : intervals_ms_) {
        sq += (ms - mean) * (ms - mean);
        longest = std::max(longest, static_cast<double>(ms));
        // A frame over 33 ms counts in both: 16, 25 and 40 ms give over20 = 2 and over33 = 1.
        over20 += ms > 20.0f;
        over33 += ms > 33.0f;
    }
    rusage usage{};
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024 for megabytes.
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr,
                 "frame stats: %.0f frames in %.2f s: %.2f fps, %d later than 20 ms, %d later "
                 "than 33 ms, longest %.1f ms, jitter %.2f ms, %.2f ms CPU a frame, %.1f MB peak "
                 "resident; renderer %s\n",
                 n, seconds, n / seconds, over20, over33, longest, std::sqrt(sq / n),
                 (ProcessCpuSeconds() - start_cpu_s_) * 1000 / n,
                 static_cast<double>(usage.ru_maxrss) / 1024.0, renderer.c_str());
    // Where the late frames were, to tell a start or a screen change from a stall.
    std::string late;
    int listed = 0;
    for (size_t i = 0; i < intervals_ms_.size() && listed < 12; ++i)
        if (intervals_ms_[i] > 33.0f) {
            char one[48];
            // Intervals are numbered from 1, and the comma comes only from the second entry on: "3
            // (40 ms), 9 (51 ms)". The loop stops after 12 entries.
            std::snprintf(one, sizeof one, "%s%zu (%.0f ms)", listed++ ? ", " : "", i + 1,
                          static_cast<double>(intervals_ms_[i]));
            late += one;
        }
    if (!late.empty()) std::fprintf(stderr, "frame stats, late frames: %s\n", late.c_str());
    on_ = false;
}
