// SPDX-License-Identifier: MIT
// Plays a hunt (a recording of exactly one game) again on the headless kit, as the game played
// it, and says whether it stands: the score it reaches, its catches and the day it was the daily
// hunt of. Runs once per process: the game's state is the process's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace verify {

struct Verdict {
    bool ok = false;
    std::string reason;  // a short code when not ok: see the list in hunt.cpp
    std::string detail;  // a sentence for people
    int32_t score = 0;
    std::array<int32_t, 4> catches{};  // chicken, rabbit, mouse, deer
    uint32_t frames = 0;  // played; for a playback astray, the frame where it was found
    uint64_t state = 0;
    uint32_t rules = 0;  // the rules version the recording names (0: not read)
    std::vector<uint32_t> random_values;
    std::optional<int64_t> day;  // the daily hunt of this day (days since 1970-01-01)
    std::string played;          // the game's random value, frames and state at its end
    bool played_again = false;   // the refusal came from playing the hunt, not from its file
};

// `today`: the day the window of daily hunts is taken around. `checks`: the state is compared
// with each check the recording holds. Without them a sound hunt plays several times faster and
// gets the same verdict, since its end is compared all the same; a refused one is worth playing
// again with them, which names the frame where it went astray.
Verdict VerifyHunt(const std::vector<unsigned char>& file, int64_t today, bool checks = true);

// The days before and after `today` a daily hunt's value is looked for in.
constexpr int kDaysBefore = 3;
constexpr int kDaysAfter = 2;

}  // namespace verify
