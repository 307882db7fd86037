// SPDX-License-Identifier: MIT
// The best score kept between runs: one decimal integer, no newline, in "result.txt".
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kHighScoreFile = "result.txt";

// At most 9 characters of the first line, read as a decimal integer with optional leading blanks
// and sign; a missing, empty or unreadable file, anything but a regular file, or text without
// digits, is 0.
int32_t ReadHighScore(const std::string& path = kHighScoreFile);
// The conversion alone: digits after optional blanks and sign, up to the first non-digit.
int32_t ParseHighScore(const char* text);
// Raises the stored best score to `score` unless the file already holds as much (or more): under
// an exclusive lock on "PATH.lock" the file is read again, so two games ending together keep the
// higher score. The file is written through files::WriteWholeFile (never partial, a link's
// target replaced, nothing but a regular file touched). A failure, or a write in place, is one
// line on standard error naming the whole path; returns false when the score was not saved.
bool WriteHighScore(int32_t score, const std::string& path = kHighScoreFile);
// Off for runs that are not the player's own games (a recording played back, the bot): then
// WriteHighScore writes nothing and returns true; the file is still read.
void SetHighScoreSaving(bool on);
bool HighScoreSaving();

// Two games ending together must not both decide on what they read before either wrote: an
// exclusive flock on "PATH.lock" (never the score file, which the rename replaces) orders them.
class ScoreLock {
public:
    explicit ScoreLock(const std::string& score_path);
    ~ScoreLock();
    ScoreLock(const ScoreLock&) = delete;
    ScoreLock& operator=(const ScoreLock&) = delete;

private:
    void Close();
    int fd_ = -1;
};
