// SPDX-License-Identifier: MIT
// Hostile places for the game's readers and writers, all made inside a temporary folder.
#include "platform/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "screens/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Dir = TempWorkingDir;

// Files are read under a size cap and written so that a failed or abandoned write leaves the old
// content in place. The tests build awkward targets in a temporary working folder (pipes, links,
// loops, locked or read-only files) and look at both the result's message and what is left on
// disk. OutputFile runs Open, Write, Commit; WriteWholeFile does it in one call, and CheckWritable
// asks beforehand without changing anything. Text and ModeOf turn results and paths into values
// that can be compared.
std::string Text(const files::ReadResult& r) {
    return {r.bytes.begin(), r.bytes.end()};
}

// Uses lstat, so a symbolic link reports its own type and not its target's; the link tests depend
// on that.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(BoundedRead, ReadsRegularFilesWithinTheCap) {
    Dir dir;
    Dir::Write("four", "1234");
    fs::create_symlink("four", "link");
    for (const char* path : {"four", "link"}) {
        // The cap is inclusive: four bytes pass a cap of 4.
        const auto r = files::ReadBounded(path, 4);
        EXPECT_TRUE(r.ok) << path;
        EXPECT_EQ(Text(r), "1234");
    }
    // Unlike ReadBounded, a longer file is no error here; the rest is just not read.
    const auto head = files::ReadHead("four", 2);
    EXPECT_TRUE(head.ok);
    EXPECT_EQ(Text(head), "12");
}

TEST(BoundedRead, RefusesWhatIsNotASmallRegularFileWithoutBlocking) {
    Dir dir;
    // With no writer at the other end, an ordinary open for reading would block and hang the test.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    Dir::Write("five", "12345");
    {
        // A sparse file claiming far more than any cap: refused by its size, nothing read.
        const int fd = ::open("huge", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
        ::close(fd);
    }
    fs::create_symlink("fifo", "link-to-fifo");
    // With a cap of 4, five bytes is the smallest size refused. Links are judged by what they
    // point to, so the link to the pipe gets the pipe's error.
    const struct {
        const char* path;
        int error;
    } cases[] = {{"missing", ENOENT}, {"fifo", EINVAL}, {"link-to-fifo", EINVAL},
                 {"folder", EINVAL},  {"five", EFBIG},  {"huge", EFBIG}};
    for (const auto& c : cases) {
        const auto r = files::ReadBounded(c.path, 4);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_NE(r.message.find(c.path), std::string::npos) << r.message;
        EXPECT_TRUE(r.bytes.empty());
    }
    // The head of a huge file is fine: only what is asked for is read.
    const auto head = files::ReadHead("huge", 3);
    EXPECT_TRUE(head.ok);
    EXPECT_EQ(head.bytes.size(), 3u);
    EXPECT_FALSE(files::ReadHead("fifo", 3).ok);
}

TEST(OutputFileTest, MakesANewFileWithTheUsualModeAndReplacesAnOldOneKeepingItsMode) {
    Dir dir;
    const auto made = files::WriteWholeFile("new.txt", "abc");
    EXPECT_TRUE(made.ok) << made.message;
    EXPECT_EQ(Dir::Read("new.txt"), "abc");
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // 07777 strips the file type bits. With a mask of 022 the expected mode is 0644.
    EXPECT_EQ(ModeOf("new.txt") & 07777, 0666 & ~mask);

    Dir::Write("private.txt", "old");
    ::chmod("private.txt", 0600);
    EXPECT_TRUE(files::WriteWholeFile("private.txt", "new").ok);
    EXPECT_EQ(Dir::Read("private.txt"), "new");
    EXPECT_EQ(ModeOf("private.txt") & 07777, 0600u);
    // Nothing of ours is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST(OutputFileTest, FollowsALinkAndReplacesTheFileItNames) {
    Dir dir;
    fs::create_directory("real");
    Dir::Write("real/result.txt", "100");
    fs::create_symlink("real/result.txt", "result.txt");
    fs::create_symlink("nowhere.txt", "dangling");
    EXPECT_TRUE(files::WriteWholeFile("result.txt", "31500").ok);
    // Had the new file been moved over the link itself, this would now be a regular file.
    EXPECT_TRUE(S_ISLNK(ModeOf("result.txt")));
    EXPECT_EQ(Dir::Read("real/result.txt"), "31500");
    EXPECT_TRUE(files::WriteWholeFile("dangling", "x").ok);
    EXPECT_TRUE(S_ISLNK(ModeOf("dangling")));
    EXPECT_EQ(Dir::Read("nowhere.txt"), "x");
    // Two links that name each other never reach a file, so the writer has to give up instead of
    // following them without end.
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    EXPECT_FALSE(files::WriteWholeFile("loop-a", "x").ok);
}

TEST(OutputFileTest, RefusesWhatIsNotARegularFileAndLeavesReadOnlyFilesAlone) {
    Dir dir;
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    fs::create_symlink("fifo", "link-to-fifo");
    Dir::Write("locked.txt", "100");
    ::chmod("locked.txt", 0444);
    // Moving a new file over locked.txt would need only a writable folder, so its read-only mode
    // has to be looked at separately. The last path fails for want of its folder.
    for (const char* path : {"fifo", "folder", "link-to-fifo", "locked.txt", "", "no/such/x"}) {
        const auto r = files::WriteWholeFile(path, "31500");
        EXPECT_FALSE(r.ok) << path;
        EXPECT_FALSE(r.message.empty()) << path;
        EXPECT_EQ(r.message.find('\n'), std::string::npos);
        // The check made beforehand must agree with the writer on every one of these paths.
        EXPECT_NE(files::CheckWritable(path), "") << path;
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf("fifo")));
    EXPECT_TRUE(S_ISDIR(ModeOf("folder")));
    EXPECT_EQ(ModeOf("locked.txt") & 07777, 0444u);
    EXPECT_EQ(Dir::Read("locked.txt"), "100");
}

TEST(OutputFileTest, RemovesOnlyItsOwnUnlockedLeftovers) {
    Dir dir;
    // Only the first name is a leftover of out.txt: its name, .part- and six characters. The
    // others are locked, too short, another file's, or lack the .part- piece.
    for (const char* name : {"out.txt.part-AbC123", "out.txt.part-held12", "out.txt.part-xyz",
                             "other.part-AbC123", "out.txt.XXXXXX"})
        Dir::Write(name, "left");
    // A writer still at work holds its lock.
    const int held = ::open("out.txt.part-held12", O_RDONLY);
    // A flock belongs to the open file, not the process, so this lock also stops a writer in the
    // same process that opens the file anew.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_TRUE(files::WriteWholeFile("out.txt", "x").ok);
    EXPECT_FALSE(fs::exists("out.txt.part-AbC123"));
    for (const char* kept :
         {"out.txt.part-held12", "out.txt.part-xyz", "other.part-AbC123", "out.txt.XXXXXX"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    ::close(held);
}

TEST(OutputFileTest, ATemporaryFileThatCannotBeMadeMeansARewriteInPlace) {
    Dir dir;
    fs::create_directory("shut");
    Dir::Write("shut/result.txt", "100000");
    ::chmod("shut/result.txt", 0666);
    ::chmod("shut", 0555);
    ::chmod(".", 0755);
    // Root makes files anywhere: the writer runs as nobody in a child to meet a closed folder.
    const pid_t child = ::fork();
    // Checked before the branch, since a failed fork returns -1 and would otherwise be taken for
    // the parent's side.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped first, because after setuid the process may no longer change it.
        // Exit code 10 marks a failure here, 11 a failed or silent write.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        const auto r = files::WriteWholeFile("shut/result.txt", "31500");
        const bool said = r.message.find("in place") != std::string::npos;
        ::_exit(r.ok && said ? 0 : 11);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod("shut", 0755);
    // The exit code only means something if the child ended by itself and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Dir::Read("shut/result.txt"), "31500");
}

TEST(OutputFileTest, StreamsToStandardOutputForADash) {
    Dir dir;
    // Empties stdio's buffer first, so that earlier test output doesn't end up in the captured
    // file.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int sink = ::open("captured", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(sink, STDOUT_FILENO);
    files::OutputFile out;
    // The results are kept and checked after stdout is restored: a failure reported now would go
    // into the sink, and an early return would leave stdout redirected.
    const bool opened = out.Open("-");
    out.Write("line one\n");
    out.Write("line two\n");
    const bool committed = out.Commit();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(sink);
    EXPECT_TRUE(opened && committed) << out.message();
    EXPECT_EQ(Dir::Read("captured"), "line one\nline two\n");
    EXPECT_EQ(files::CheckWritable("-"), "");
}

TEST(OutputFileTest, AbandonedOrCheckedWritesLeaveTheFolderAsItWas) {
    Dir dir;
    Dir::Write("keep.txt", "old");
    EXPECT_EQ(files::CheckWritable("keep.txt"), "");
    EXPECT_EQ(files::CheckWritable("fresh.txt"), "");
    {
        files::OutputFile out;
        ASSERT_TRUE(out.Open("keep.txt"));
        // Going out of scope without Commit is what abandons the write; the old content must
        // survive it.
        out.Write(std::string(200000, 'x'));
    }
    EXPECT_EQ(Dir::Read("keep.txt"), "old");
    // Only keep.txt remains, so neither the check of fresh.txt nor the abandoned write left a file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

}  // namespace
