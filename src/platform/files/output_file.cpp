// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/files.h"

namespace files {
namespace {

// Replaces files by writing a temporary one beside the target and renaming it over the old. Open
// settles the target and picks one of three ways to write: standard output, a temporary file, or
// the file itself in place. Write gathers bytes in a buffer that Flush empties to the descriptor,
// keeping the first error for Commit, which makes the content final. Abandon, also run by the
// destructor and by a new Open, drops an unfinished write. The free functions at the end wrap this
// sequence for whole files and for checks at start-up.
constexpr const char* kTempMark = ".part-";
constexpr std::size_t kBufferBytes = 64 * 1024;

// "score" gives ".", "/score" gives "/" and "/a/score" gives "/a", so the result can always be
// opened as a folder.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write may take only part of the data, so the loop goes on from where it stopped; a signal before
// any byte was taken just repeats the call.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// mkstemp's six letters after our mark.
bool IsOurTemporary(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTempMark;
    // The exact length keeps longer names that merely start alike from being removed.
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A writer holds a lock on its temporary file for as long as it writes, so a file nobody locks
// was left by a writer that died.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsOurTemporary(entry->d_name, name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        // O_NOFOLLOW makes a symbolic link with a matching name fail to open, so it is skipped.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st {};
        // Only regular files of the same user are removed, and only when the lock is free; LOCK_NB
        // makes a live writer's file fail here at once instead of waiting for it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

#ifdef __EMSCRIPTEN__
// Emscripten's C library starts with a umask of 0777 that no shell ever set, which would write
// every file with no permission at all (the page could not read its best score back): the
// usual 022 stands in, before anything is written.
[[maybe_unused]] const mode_t g_start_umask = ::umask(022);
#endif

// The mask can be read only by setting it, so it is zero for a moment and then put back. A mask of
// 022 gives mode 0644.
mode_t DefaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    // The limit on hops ends a loop of links; the empty result tells Open to report ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // Some file systems report a link size of 0, hence the fallback of 255.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) return current;
        target.resize(static_cast<std::size_t>(n));
        // A relative target counts from the link's own folder: a link /a/b to "c" leads to /a/c.
        current =
            (target.empty() || target.front() == '/') ? target : FolderOf(current) + "/" + target;
    }
    return {};
}

OutputFile::~OutputFile() {
    Abandon();
}

void OutputFile::Fail(const std::string& what, int error) {
    message_ = what + ": " + std::strerror(error);
}

bool OutputFile::Open(const std::string& path) {
    Abandon();
    message_.clear();
    note_.clear();
    path_ = path;
    written_ = 0;
    write_error_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferBytes);
    if (path == "-") {
        // Later writes go straight to the descriptor, so text still held by stdio must leave first
        // to keep its place.
        std::fflush(stdout);
        fd_ = STDOUT_FILENO;
        kind_ = Kind::standard_output;
        return true;
    }
    if (path.empty()) {
        message_ = "cannot write to an empty path";
        return false;
    }
    target_ = ResolveLinks(path);
    if (target_.empty()) {
        Fail("cannot write " + path, ELOOP);
        return false;
    }
    const std::string folder = FolderOf(target_);
    mode_t mode = DefaultMode();
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    // A missing file is fine, as it will be created; other errors mean the target cannot be
    // judged.
    if (!exists && errno != ENOENT) {
        Fail("cannot write " + path, errno);
        return false;
    }
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            message_ = "cannot write " + path + ": it exists and is not a regular file";
            return false;
        }
        // Root may write anything; a file nobody may write was made so on purpose.
        if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) {
            message_ = "cannot write " + path + ": the file is read-only (left as it is)";
            return false;
        }
        // Keeps the permission bits and drops the file type; Commit's rename would otherwise give
        // the file the default mode.
        mode = st.st_mode & 07777;
    }
    RemoveLeftovers(folder, NameOf(target_));

    // In the target's folder because rename works only within one file system. mkostemp writes the
    // chosen letters into this string, which is then the real name.
    std::string temp = folder + "/" + NameOf(target_) + kTempMark + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX | LOCK_NB);
        ::fchmod(fd, mode);
        if (exists && ::geteuid() == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Root's own file then; the content matters more than the owner.
        }
        fd_ = fd;
        temp_ = temp;
        kind_ = Kind::temporary;
        // From here until Commit or Abandon, RemoveUnfinished may have to delete this file.
        NoteUnfinished(temp_);
        return true;
    }
    // Kept because the attempt below changes errno, and the final message should tell why no
    // temporary file could be made.
    const int temp_error = errno;
    if (exists) {
        // The folder refuses new files but the file itself may be writable: better a less
        // atomic write than a lost score.
        const int in_place =
            ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        // Checked again on the open descriptor, since the path may name something else by now. It
        // was opened without O_TRUNC, so the old content stays until bytes are flushed over it.
        struct stat now {};
        if (in_place >= 0 && ::fstat(in_place, &now) == 0 && S_ISREG(now.st_mode)) {
            fd_ = in_place;
            kind_ = Kind::in_place;
            note_ = "no temporary file could be made in " + folder + " (" +
                    std::strerror(temp_error) + "): " + path + " rewritten in place";
            return true;
        }
        if (in_place >= 0) ::close(in_place);
    }
    Fail("cannot write " + path, temp_error);
    return false;
}

bool OutputFile::Flush() {
    // After a failure later bytes are dropped, so nothing is written past a gap.
    if (buffer_.empty() || write_error_ != 0) {
        buffer_.clear();
        return write_error_ == 0;
    }
    const bool ok = kind_ == Kind::in_place
                        ? ::pwrite(fd_, buffer_.data(), buffer_.size(), written_) ==
                              static_cast<ssize_t>(buffer_.size())
                        : WriteAll(fd_, buffer_.data(), buffer_.size());
    if (!ok) write_error_ = errno ? errno : EIO;
    // The offset of the next in-place write, and in the end the length Commit cuts the file to.
    written_ += static_cast<off_t>(buffer_.size());
    buffer_.clear();
    return ok;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || write_error_ != 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Never 0 here, since a full buffer is flushed at once. With 65000 bytes held, a write of
        // 1000 puts in 536, flushes, and leaves 464 for the next round.
        const std::size_t room = kBufferBytes - buffer_.size();
        const std::size_t n = size < room ? size : room;
        buffer_.insert(buffer_.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (buffer_.size() == kBufferBytes && !Flush()) return false;
    }
    return true;
}

bool OutputFile::Commit() {
    if (fd_ < 0) {
        if (message_.empty()) message_ = "nothing open to write";
        return false;
    }
    // The result can be ignored: a failure stays in write_error_, read below.
    Flush();
    const Kind kind = kind_;
    const int fd = fd_;
    // The object lets go of the descriptor before closing it, so a later Abandon or destructor
    // does not close it twice.
    fd_ = -1;
    kind_ = Kind::none;
    int error = write_error_;
    if (kind == Kind::standard_output) {
        if (error) Fail("cannot write to standard output", error);
        return error == 0;
    }
    // New content shorter than the old would leave the old tail behind: 300 bytes written over 500
    // are cut to 300.
    if (!error && kind == Kind::in_place && ::ftruncate(fd, written_) != 0) error = errno;
    // Before the rename, so that after a crash the target's name does not stand for content that
    // never reached the disk.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (kind == Kind::in_place) {
        if (error) Fail("cannot write " + path_, error);
        return error == 0;
    }
    // Readers see either the old file or the complete new one. After any earlier error this is
    // skipped and the old file stays.
    if (!error && ::rename(temp_.c_str(), target_.c_str()) != 0) error = errno;
    ForgetUnfinished(temp_);
    if (error) {
        ::unlink(temp_.c_str());
        temp_.clear();
        Fail("cannot write " + path_, error);
        return false;
    }
    temp_.clear();
    // Make the rename itself durable.
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is no failure, as the new content already stands under its
    // name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void OutputFile::Abandon() {
    buffer_.clear();
    // Makes repeated calls harmless, also after Commit, which has already reset fd_.
    if (fd_ < 0) return;
    // Standard output belongs to the process and stays open; what was flushed to it cannot be
    // taken back.
    if (kind_ != Kind::standard_output) ::close(fd_);
    if (kind_ == Kind::temporary) {
        ::unlink(temp_.c_str());
        ForgetUnfinished(temp_);
    }
    fd_ = -1;
    kind_ = Kind::none;
    temp_.clear();
}

WriteResult WriteWholeFile(const std::string& path, std::string_view bytes) {
    OutputFile out;
    WriteResult r;
    if (out.Open(path)) {
        // The result is not needed, since Commit fails with the remembered error.
        out.Write(bytes);
        r.ok = out.Commit();
    }
    r.message = r.ok ? out.note() : out.message();
    return r;
}

std::string CheckWritable(const std::string& path) {
    OutputFile out;
    // Makes a real temporary file and removes it again, so permissions of the folder are tested
    // too. Opening in place changes no content, as nothing is written.
    if (!out.Open(path)) return out.message();
    out.Abandon();
    return {};
}

std::string CheckOutputPaths(const std::vector<std::string>& paths) {
    int to_standard_output = 0;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        if (path == "-" && ++to_standard_output > 1)
            return "only one output can go to standard output (\"-\")";
        // The first path that fails ends the check, and its reason is the one returned.
        if (std::string why = CheckWritable(path); !why.empty()) return why;
    }
    return {};
}

}  // namespace files
