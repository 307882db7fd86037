// The best score kept between runs: one decimal integer, no newline, in "result.txt".
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kHighScoreFile = "result.txt";

// At most 9 characters of the first line, read as a decimal integer with optional leading blanks
// and sign; a missing, empty or unreadable file, or text without digits, is 0.
int32_t ReadHighScore(const std::string& path = kHighScoreFile);
// The conversion alone: digits after optional blanks and sign, up to the first non-digit.
int32_t ParseHighScore(const char* text);
// Replaces the file with "%d" of score so that a crash, a kill or a full disk never leaves it
// damaged or missing: a temporary file in the same folder, flushed to disk, renamed over it.
// On failure the C library's message for the error goes to standard error; returns false.
bool WriteHighScore(int32_t score, const std::string& path = kHighScoreFile);
// Off for runs that are not the player's own games (a recording played back, the bot): then
// WriteHighScore writes nothing and returns true; the file is still read.
void SetHighScoreSaving(bool on);
