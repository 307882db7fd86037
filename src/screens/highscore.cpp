#include "screens/highscore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

int32_t ParseHighScore(const char* text) {
    // At most 9 characters reach here, so the value always fits.
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

int32_t ReadHighScore(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return 0;
    char line[10] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read ? ParseHighScore(line) : 0;
}

namespace {
void ReportError(int error) {
    std::fputs(std::strerror(error), stderr);
    std::fputc('\n', stderr);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

namespace {
bool g_saving = true;
}  // namespace

void SetHighScoreSaving(bool on) {
    g_saving = on;
}

bool WriteHighScore(int32_t score, const std::string& path) {
    if (!g_saving) return true;
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / (target.filename().string() + ".XXXXXX")).string();

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        ReportError(errno);
        return false;
    }
    // The file "w" would have made: readable by others as the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", score);
    bool ok = WriteAll(fd, text, static_cast<size_t>(length)) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        ReportError(error);
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
