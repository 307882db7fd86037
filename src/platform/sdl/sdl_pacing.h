// SPDX-License-Identifier: MIT
// Holds the frame loop to 60 frames a second on absolute deadlines. Every speed in the game is
// counted per frame, and a present does not say whether the display paced it: the offscreen
// driver reports vsync and runs thousands of frames a second.
#pragma once

#include <cstdint>

class FramePacer {
public:
    // Deadlines start again from the next frame shown.
    void Reset();
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    // Returns once the current frame's deadline has come: one sleep to that absolute time. The
    // first frame goes out at once.
    void Wait();
    // A frame was presented: the first one starts the deadlines.
    void Shown();

private:
    bool enabled_ = true;
    int64_t base_ns_ = 0;  // monotonic clock at frame 0 of this run of deadlines
    int64_t frames_ = 0;   // frames since base_ns_
};
