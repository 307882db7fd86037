// SPDX-License-Identifier: MIT
// The best score of each day's hunt, kept beside the best score file: "daily.txt", one line
// "YYYY-MM-DD SCORE" per day, the latest days only. The best score file keeps its own meaning
// (the best of every game).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr const char* kDailyBestFile = "daily.txt";
// Days kept in the file; older ones are dropped at the next write.
constexpr int kDailyBestDays = 60;

// The day's best, or nothing when the file has no line for it (or cannot be read). Lines that
// are not "DATE SCORE" are ignored.
std::optional<int32_t> ReadDailyBest(const std::string& date,
                                     const std::string& path = kDailyBestFile);
// Raises the day's best to `score` unless the file already holds as much, under the same lock
// and through the same writer as the best score; nothing when saving is off. A failure is one
// line on standard error; returns false when the score was not saved.
bool WriteDailyBest(const std::string& date, int32_t score,
                    const std::string& path = kDailyBestFile);
