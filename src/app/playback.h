// SPDX-License-Identifier: MIT
// The app's side of a recording: the line two runs of the same game share, whether a recording
// is one this game can play, and the verdict on a finished playback.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/replay/tape.h"

// The score, the catches, the frames and the hash of the final state, as one line.
std::string SummaryLine(int32_t score, const std::array<int32_t, 7>& catches, uint32_t frames,
                        uint64_t state_hash);
// That line for the game as it stands.
std::string RunSummary(uint32_t frames);

// Empty when the tape was made by this game's rules; else why it cannot be played here.
std::string OtherRules(const replay::Tape& tape);

// The exit code for a finished playback (`code`: the run's own), saying on standard error why
// the playback failed if it did.
int JudgePlayback(int code);
