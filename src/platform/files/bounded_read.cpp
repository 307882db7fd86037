// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/files.h"

namespace files {
namespace {

// Reads a regular file into memory under a byte cap, either whole or only its head. Both public
// calls go through Read, which opens the path, checks type and size on the open descriptor rather
// than on the path, reads until the end or the cap, and closes the descriptor on every way out.
// Failures become a ReadResult with an errno value and a one-line message.
ReadResult Failure(const std::string& path, int error, const char* reason = nullptr) {
    ReadResult r;
    r.error = error;
    r.message = "cannot read " + path + ": " + (reason ? reason : std::strerror(error));
    return r;
}

ReadResult Read(const std::string& path, std::size_t max_bytes, bool whole) {
    // O_NONBLOCK: opening a FIFO with no writer must not hang the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Failure(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return Failure(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failure(path, EINVAL, S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
    }
    // Refuses early on the reported size, before any memory is taken; a head read accepts a larger
    // file.
    if (whole && static_cast<unsigned long long>(st.st_size) > max_bytes) {
        ::close(fd);
        return Failure(path, EFBIG, "too large");
    }
    ReadResult r;
    // The size may change while we read: never more than the cap, and one byte past it tells.
    const std::size_t want = static_cast<std::size_t>(
        std::min<unsigned long long>(static_cast<unsigned long long>(st.st_size), max_bytes));
    r.bytes.resize(want);
    std::size_t got = 0;
    while (true) {
        if (got == r.bytes.size()) {
            if (!whole || r.bytes.size() > max_bytes) break;
            // A full buffer does not prove the end of the file, so a whole read asks for more
            // until read returns 0. With a cap of 10000 and 6000 bytes read, the buffer grows to
            // 10001; the extra byte can be filled only by a file over the cap.
            r.bytes.resize(std::min(max_bytes + 1, got + 4096));
        }
        const ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Failure(path, error);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > max_bytes) return Failure(path, EFBIG, "too large");
    // Drops the unused room left by the growth above or by a file that shrank.
    r.bytes.resize(got);
    r.ok = true;
    return r;
}

}  // namespace

ReadResult ReadBounded(const std::string& path, std::size_t max_bytes) {
    return Read(path, max_bytes, true);
}

ReadResult ReadHead(const std::string& path, std::size_t max_bytes) {
    return Read(path, max_bytes, false);
}

}  // namespace files
