// SPDX-License-Identifier: MIT
#include "screens/highscore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/files/files.h"
#include "platform/notice.h"

int32_t ParseHighScore(const char* text) {
    // At most 9 characters reach here, so the value always fits.
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

namespace {

// Nothing when there is no file to compare with (missing, or not a readable regular file).
std::optional<int32_t> ReadStoredScore(const std::string& path) {
    const files::ReadResult r = files::ReadHead(path, 9);
    if (!r.ok) return std::nullopt;
    // The first line only: a number on a later line is not the score.
    char line[10] = {};
    std::copy(r.bytes.begin(), std::find(r.bytes.begin(), r.bytes.end(), '\n'), line);
    return ParseHighScore(line);
}

}  // namespace

ScoreLock::ScoreLock(const std::string& score_path) {
    const std::string lock_path = score_path + ".lock";
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0666);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) Close();
    // A folder that takes no new file: the score file is rewritten in place, so it can be
    // its own lock.
    if (fd_ < 0) fd_ = ::open(score_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) Close();
    if (fd_ < 0) return;
    // A writer holds it for milliseconds; a lock held for seconds is not another game's.
    for (int tries = 0; tries < 500; ++tries) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Notice(lock_path + " stays locked; writing the score without it");
}

ScoreLock::~ScoreLock() {
    Close();
}

void ScoreLock::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int32_t ReadHighScore(const std::string& path) {
    return ReadStoredScore(path).value_or(0);
}

namespace {
bool g_saving = true;
}  // namespace

void SetHighScoreSaving(bool on) {
    g_saving = on;
}

bool HighScoreSaving() {
    return g_saving;
}

bool WriteHighScore(int32_t score, const std::string& path) {
    if (!g_saving) return true;
    // The whole path in messages: the player must find the file the line is about.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string shown = ec ? path : absolute.string();

    // The lock stays beside the name the game was given: a link must not make the game create
    // files in the folder it points into.
    ScoreLock lock(shown);
    const std::optional<int32_t> stored = ReadStoredScore(shown);
    if (stored && *stored >= score) return true;

    char text[16];
    std::snprintf(text, sizeof text, "%d", score);
    const files::WriteResult written = files::WriteWholeFile(shown, text);
    if (!written.message.empty()) Notice(written.message);
    return written.ok;
}
