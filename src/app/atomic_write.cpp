/*
 * Writes the new bytes to a temporary file in the target's own folder, flushes them, then renames
 * it over the target. The first error skips the later steps, removes the temporary file and is
 * returned as text.
 */
#include "app/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Reads errno, so call it straight after the failing call, before another can change it.
std::string Failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // May take fewer bytes than asked; done moves on and the loop sends the rest.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::filesystem::path target(path);
    // The same folder keeps both names on one file system, which rename needs.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp makes the file new (O_EXCL, mode 0600): nothing already there is followed.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Failure("cannot make a temporary file");
    std::string error;
    if (!WriteAll(fd, bytes)) error = Failure("cannot write");
    if (error.empty() && ::fsync(fd) != 0) error = Failure("cannot flush");
    // Closes even after an earlier error, which is the one kept.
    if (::close(fd) != 0 && error.empty()) error = Failure("cannot close");
    if (error.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
        error = Failure("cannot replace the file");
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // The file is already replaced, so a failure here is not reported.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return "";
}
