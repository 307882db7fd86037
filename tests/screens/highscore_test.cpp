// SPDX-License-Identifier: MIT
#include "screens/highscore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/say.h"
#include "platform/notice.h"
#include "screens/temp_dir.h"

namespace {

struct ReadCase {
    const char* name;
    std::optional<std::string> content;  // nothing: no file at all
    int32_t expected;
};

TEST(HighScoreFile, ReadsAtMostNineCharactersOfTheFirstLine) {
    const ReadCase cases[] = {
        {"missing", std::nullopt, 0},
        {"empty", "", 0},
        {"plain", "4200", 4200},
        {"negative", "-800", -800},
        {"number then letters", "12345abc", 12345},
        {"leading blanks and sign", "  \t+77", 77},
        {"ten digits: the first nine", "1234567890", 123456789},
        {"second line ignored", "12\n34", 12},
        {"empty first line", "\n52", 0},
        {"letters only", "abc", 0},
        {"garbage bytes", "\xff\xfe\x01\x80zz", 0},
        {"nul inside",
         std::string("5\0"
                     "9",
                     3),
         5},
        {"number after nine characters", "         7", 0},
    };
    for (const auto& c : cases) {
        TempWorkingDir dir;
        if (c.content) TempWorkingDir::Write("result.txt", *c.content);
        EXPECT_EQ(ReadHighScore(), c.expected) << c.name;
    }
}

TEST(HighScoreFile, WritesTheBareNumberWithoutNewlineOnlyWhenHigher) {
    TempWorkingDir dir;
    ASSERT_TRUE(WriteHighScore(-1000));
    EXPECT_EQ(TempWorkingDir::Read("result.txt"), "-1000");
    TempWorkingDir::Write("result.txt", "5000 old text");
    ASSERT_TRUE(WriteHighScore(5400));
    EXPECT_EQ(TempWorkingDir::Read("result.txt"), "5400");
    // A lower or equal score leaves the better one there and is no failure.
    ASSERT_TRUE(WriteHighScore(5000));
    ASSERT_TRUE(WriteHighScore(5400));
    EXPECT_EQ(TempWorkingDir::Read("result.txt"), "5400");
    // Only the score and its lock file: no temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"result.txt", "result.txt.lock"}));
}

TEST(HighScoreFile, AFolderThatCannotBeWrittenReportsTheWholePathAndReason) {
    TempWorkingDir dir;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteHighScore(10, "no/such/folder/result.txt"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "frostmere: cannot write " +
                       (dir.path() / "no/such/folder/result.txt").string() +
                       ": No such file or directory\n");
}

// The reason goes to the program's sink: the score code itself never writes on standard error.
TEST(HighScoreFile, AFailedWriteSaysNothingItselfWithoutTheProgramsSink) {
    TempWorkingDir dir;
    SetNoticeSink(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteHighScore(10, "no/such/folder/result.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SetNoticeSink(SayOnStandardError);
}

// What stands at result.txt is respected; only a regular, writable file is replaced.
TEST(HighScoreFile, HostileResultFilesAreLeftAsTheyAreWithoutHanging) {
    TempWorkingDir dir;
    ASSERT_EQ(::mkfifo("result.txt", 0600), 0);
    EXPECT_EQ(ReadHighScore(), 0);  // a FIFO with no writer once hung the game here
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteHighScore(31500));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::lstat("result.txt", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::filesystem::remove("result.txt");

    TempWorkingDir::Write("result.txt", "100");
    ::chmod("result.txt", 0444);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteHighScore(31500));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("read-only"), std::string::npos);
    ASSERT_EQ(::stat("result.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(TempWorkingDir::Read("result.txt"), "100");
    std::filesystem::remove("result.txt");

    std::filesystem::create_directory("kept");
    TempWorkingDir::Write("kept/score", "100");
    std::filesystem::create_symlink("kept/score", "result.txt");
    EXPECT_TRUE(WriteHighScore(31500));
    ASSERT_EQ(::lstat("result.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempWorkingDir::Read("kept/score"), "31500");
    EXPECT_EQ(ReadHighScore(), 31500);
    // Nothing of the game's own is made in the folder the link points into.
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator("kept"))
        kept.push_back(e.path().filename().string());
    EXPECT_EQ(kept, std::vector<std::string>{"score"});
}

TEST(HighScoreFile, AWritableFileInAClosedFolderStillGetsTheNewScore) {
    TempWorkingDir dir;
    std::filesystem::create_directory("shut");
    TempWorkingDir::Write("shut/result.txt", "100");
    ::chmod("shut/result.txt", 0666);
    ::chmod("shut", 0555);
    ::chmod(dir.path().c_str(), 0755);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root makes files anywhere: the game runs as nobody to meet a folder it cannot write.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        ::_exit(WriteHighScore(31500, "shut/result.txt") ? 0 : 11);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod("shut", 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempWorkingDir::Read("shut/result.txt"), "31500");
}

// Two games ending at once: whichever order their reads and writes interleave in, the file ends
// with the higher score.
TEST(HighScoreFile, TwoProcessesRacingAlwaysLeaveTheHigherScore) {
    TempWorkingDir dir;
    for (int round = 0; round < 40; ++round) {
        TempWorkingDir::Write("result.txt", "0");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int who = 0; who < 2; ++who) {
            children[who] = ::fork();
            ASSERT_GE(children[who], 0);
            if (children[who] == 0) {
                ::close(go[1]);
                char byte;
                while (::read(go[0], &byte, 1) > 0) {
                }
                // Interleaved climbs: odd scores from one, even from the other; 6 is the top.
                for (int32_t v = 1 + who; v <= 5 + who; v += 2) WriteHighScore(v);
                ::_exit(0);
            }
        }
        ::close(go[0]);
        ::close(go[1]);  // both start now
        for (pid_t child : children) ::waitpid(child, nullptr, 0);
        ASSERT_EQ(TempWorkingDir::Read("result.txt"), "6") << "round " << round;
    }
}

TEST(HighScoreFile, AKillDuringTheWriteNeverLeavesADamagedOrMissingFile) {
    TempWorkingDir dir;
    ASSERT_TRUE(WriteHighScore(1));
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int32_t v = 100000000;; ++v) WriteHighScore(v);
        }
        ::usleep(static_cast<useconds_t>(200 + 137 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string content = TempWorkingDir::Read("result.txt");
        ASSERT_TRUE(content == "1" || (content.size() == 9 && content[0] == '1'))
            << "round " << round << ": '" << content << "'";
    }
    // The next write clears what the killed writers left.
    ASSERT_TRUE(WriteHighScore(999999999));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

}  // namespace
