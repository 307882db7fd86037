// SPDX-License-Identifier: MIT
// The game's own files: every read bounded and non-blocking, every write respecting what stands
// at the path. Nothing here throws; failures come back as one line to print.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// ---- Reading ------------------------------------------------------------------------------

// Caps per kind of file, well above the largest real one.
constexpr std::size_t kMaxAssetBytes = 32u << 20;     // one picture or sound of the assets folder
constexpr std::size_t kMaxKeyScriptBytes = 4u << 20;  // a --keys script
constexpr std::size_t kMaxSettingsBytes = 64u << 10;  // the settings file
// The gamepad database: every real one is a few hundred KB. SDL's cost grows faster than its
// lines, so their number is capped too.
constexpr std::size_t kMaxGamepadDbBytes = 1u << 20;
constexpr std::size_t kMaxGamepadDbLines = 5000;

struct ReadResult {
    bool ok = false;
    int error = 0;  // errno when not ok: ENOENT missing, EFBIG over the cap, EINVAL not a file
    std::string message;  // when not ok: "cannot read PATH: reason"
    std::vector<unsigned char> bytes;
};

// The whole content of a regular file of at most `max_bytes`. A FIFO, a device or a directory is
// refused without blocking or reading; so is a larger file.
ReadResult ReadBounded(const std::string& path, std::size_t max_bytes);
// At most the first `max_bytes` of a regular file, whatever its size.
ReadResult ReadHead(const std::string& path, std::size_t max_bytes);

// ---- Writing ------------------------------------------------------------------------------

// The file a path names once symbolic links are followed (the path itself when it is not a
// link; the link's target, made or not, when it is). Empty when the links loop.
std::string ResolveLinks(const std::string& path);

// Writes a whole file so that nothing but a regular file is ever replaced:
//  - a symbolic link is followed and the file it names is replaced, in that file's folder;
//  - a path that exists and is not a regular file is refused; "-" is standard output;
//  - a read-only file is left alone and refused; the file's mode (and owner, for root) is kept;
//  - the bytes go to a temporary file "NAME.part-XXXXXX" beside it, flushed to disk and renamed
//    over it; when no such file can be made there but the file itself is writable, it is
//    rewritten in place (less atomically) and note() says so;
//  - temporary files of this pattern left by a killed writer are removed on the next open.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the path cannot be written; message() says why in one line.
    bool Open(const std::string& path);
    // Buffered; a failure is remembered and reported by Commit.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Makes what was written the file's content. False with message() on failure, when the old
    // file is untouched (except in place, where the file may be cut short).
    bool Commit();
    // Drops what was written; an old file stays as it was (except in place).
    void Abandon();

    bool IsOpen() const { return fd_ >= 0; }
    bool ToStandardOutput() const { return kind_ == Kind::standard_output; }
    const std::string& message() const { return message_; }
    // Set when the write went in place: worth a line on standard error.
    const std::string& note() const { return note_; }

private:
    enum class Kind { none, standard_output, temporary, in_place };
    bool Flush();
    void Fail(const std::string& what, int error);

    Kind kind_ = Kind::none;
    int fd_ = -1;
    std::string path_, target_, temp_;
    std::vector<char> buffer_;
    off_t written_ = 0;
    int write_error_ = 0;
    std::string message_, note_;
};

struct WriteResult {
    bool ok = false;
    std::string message;  // when not ok: why; when ok: a note to print, or empty
};
WriteResult WriteWholeFile(const std::string& path, std::string_view bytes);

// Temporary files being written now. A signal that must end the process at once removes them
// (RemoveUnfinished is safe in a signal handler); OutputFile notes and forgets its own.
void NoteUnfinished(const std::string& path);
void ForgetUnfinished(const std::string& path);
void RemoveUnfinished();

// Checks at start-up that `path` can be written as OutputFile would, leaving nothing behind.
// Empty when it can; else the one line saying why not.
std::string CheckWritable(const std::string& path);
// CheckWritable for each of a run's output paths (empty ones skipped); at most one may be "-".
std::string CheckOutputPaths(const std::vector<std::string>& paths);

}  // namespace files
