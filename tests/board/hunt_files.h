// SPDX-License-Identifier: MIT
// Hunts for the board's tests: one game recorded by the bot, made into a daily hunt, and the
// forged variants of it, all made once per test program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules.h"
#include "platform/replay/replay.h"

namespace hunts {

using Bytes = std::vector<unsigned char>;

// Runs a shell command with `input` on its standard input; returns its standard output and
// sets `status` to its exit status.
std::string Run(const std::string& command, const Bytes& input, int* status = nullptr);

// A recording's header: what it claims, and where its run begins.
struct Outcome {
    int32_t score = 0;
    uint64_t state = 0;
    bool begins_at_game = false;
    uint32_t rules = kRulesVersion;
};

// A file's bytes (none when it cannot be read).
Bytes ReadFile(const std::string& path);

// The events of a recording (which must parse) and a file from events, with this outcome.
replay::TapeEvents Events(const Bytes& file);
Bytes File(const replay::TapeEvents& events, Outcome outcome);
Outcome OutcomeOf(const Bytes& file);

// A game the bot played from the title, recorded (made once per program).
const Bytes& BotGame();
// The daily hunt of `day` (YYYY-MM-DD) as the game records it with --daily, played by the bot,
// and the score the game printed for it.
struct Recorded {
    Bytes file;
    int32_t printed_score = 0;
};
const Recorded& DailyGame(const std::string& day);
inline const Bytes& DailyHunt(const std::string& day) {
    return DailyGame(day).file;
}
std::string Today();  // UTC, YYYY-MM-DD
std::string DaysFromToday(int days);

// The verifier's answer for a file, as JSON text.
std::string Verify(const Bytes& file, const std::string& today = "");

}  // namespace hunts
