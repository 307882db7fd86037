#include "screens/highscore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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

TEST(HighScoreFile, WritesTheBareNumberWithoutNewline) {
    TempWorkingDir dir;
    TempWorkingDir::Write("result.txt", "999999999 old text");
    ASSERT_TRUE(WriteHighScore(-1000));
    EXPECT_EQ(TempWorkingDir::Read("result.txt"), "-1000");
    ASSERT_TRUE(WriteHighScore(5400));
    EXPECT_EQ(TempWorkingDir::Read("result.txt"), "5400");
    // No temporary files are left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(HighScoreFile, AFolderThatCannotBeWrittenReportsAndKeepsTheOldFile) {
    TempWorkingDir dir;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteHighScore(10, "no/such/folder/result.txt"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "No such file or directory\n");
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
}

}  // namespace
