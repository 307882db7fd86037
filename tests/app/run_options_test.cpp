// SPDX-License-Identifier: MIT
#include "app/run_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/user_dir.h"
#include "platform/kit.h"
#include "screens/highscore.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

// Checks how command lines become run options, where the per-user data folder ends up, how high
// score saving is switched off, and what a message box prints when headless. The command-line
// tests go through Parse, which builds an argv and hands back verdict, options and error text
// together in this struct. The folder tests change environment variables of the whole process, so
// their fixture saves the old values before each test and puts them back after it.
struct Parsed {
    bool ok;
    RunOptions options;
    std::string error;
};

// Takes the arguments by value because it puts a program name in front and hands out writable
// pointers into the strings.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "frostmere");
    std::vector<char*> argv;
    // The pointers reach into the strings of args, so the vector must not grow from here on; a
    // later insert could move the strings and leave argv dangling.
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null mirrors what main receives and is not counted: for {"-h"} argc is 2 while
    // argv has three entries.
    argv.push_back(nullptr);
    Parsed p;
    p.ok = ParseRunOptions(static_cast<int>(args.size()), argv.data(), p.options, p.error);
    return p;
}

TEST(RunOptions, GoodCommandLines) {
    const Parsed game = Parse({});
    ASSERT_TRUE(game.ok) << game.error;
    EXPECT_FALSE(game.options.headless);

    const Parsed bot = Parse({"--headless", "--bot", "--games", "3", "--soak-report"});
    ASSERT_TRUE(bot.ok) << bot.error;
    EXPECT_TRUE(bot.options.bot);
    EXPECT_EQ(bot.options.games, 3);

    // Both spellings of a value are covered: joined with = for --frames here, and as the next
    // argument for --games 3 above.
    const Parsed run = Parse({"--headless", "--frames=600", "--keys", "walk.keys", "--trace",
                              "t.txt", "--record", "w.rec"});
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(run.options.frames, 600);
    EXPECT_EQ(run.options.keys_file, "walk.keys");
    EXPECT_EQ(run.options.record_file, "w.rec");

    // A file manager hands a recording over alone.
    const Parsed opened = Parse({"--user-dir", "/tmp/some game.rec"});
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_TRUE(opened.options.user_dir);
    // A bare argument lands in the same field as a recording to replay, and its space survives
    // because it is one argument.
    EXPECT_EQ(opened.options.replay_file, "/tmp/some game.rec");

    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"--version"}).options.version);
    // --verbose is refused without --version, as the table in the next test shows, so the pair is
    // given together.
    EXPECT_TRUE(Parse({"--version", "--verbose"}).options.verbose);
    // Asking for help never fails on the rest.
    EXPECT_TRUE(Parse({"--frames", "5", "--help"}).ok);
}

TEST(RunOptions, BadCommandLinesSayWhatIsWrong) {
    TempWorkingDir dir;  // "folder" below is a real folder
    std::filesystem::create_directory("folder");
    // error is a part of the message, not all of it. A switch at the very end "needs a value",
    // while an empty string counts as a value given and is refused as a bad count or file name.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fullscreeen"}, "unknown switch --fullscreeen"},
        {{"-q"}, "unknown switch -q"},
        {{"--help=yes"}, "unknown switch --help=yes"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--frames", ""}, "--frames needs a count"},
        {{"--headless", "--frames", "-5"}, "--frames needs a count"},
        {{"--headless", "--frames", " 5"}, "--frames needs a count"},
        {{"--headless", "--frames", "5x"}, "--frames needs a count"},
        {{"--headless", "--frames", "99999999999"}, "--frames needs a count"},
        {{"--headless", "--bot", "--games", "0"}, "--games needs a count of 1 or more"},
        {{"--frames", "10"}, "--frames needs --headless"},
        {{"--keys", "walk.keys"}, "--keys needs --headless"},
        {{"--bot"}, "--bot needs --headless"},
        {{"--headless", "--games", "2"}, "--games needs --bot"},
        {{"--headless", "--soak-report"}, "--soak-report needs --bot"},
        {{"--record", "a.rec", "--replay", "b.rec"}, "exclude each other"},
        {{"--headless", "--bot", "--replay", "b.rec"}, "--replay brings its own keys"},
        {{"--review", "a.rec", "--record", "b.rec"}, "--review plays a recording of its own"},
        {{"--review", "a.rec", "b.rec"}, "--review plays a recording of its own"},
        {{"--review", "folder"}, "--review folder: is a folder"},
        {{"--test-game", "--headless"}, "--test-game plays in the window on its own"},
        {{"--test-game", "--record", "a.rec"}, "--test-game plays in the window on its own"},
        {{"--headless", "--keys", "folder"}, "--keys folder: is a folder"},
        {{"--replay", "folder"}, "--replay folder: is a folder"},
        {{"--record", "folder"}, "--record folder: is a folder"},
        {{"--trace", "folder"}, "--trace folder: is a folder"},
        {{"--trace", ""}, "--trace needs a file name"},
        {{"--verbose"}, "--verbose goes with --version"},
        {{"--music-volume", "101"}, "--music-volume needs a number from 0 to 100"},
        {{"--effects-volume", ""}, "--effects-volume needs a number from 0 to 100"},
        {{"a.rec", "b.rec"}, "unexpected argument b.rec"},
        {{"--replay", "a.rec", "b.rec"}, "unexpected argument b.rec"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        std::string line;
        // The brackets make empty arguments and stray spaces visible in a failure: the " 5" case
        // prints [--headless] [--frames] [ 5].
        for (const std::string& a : c.args) line += "[" + a + "] ";
        EXPECT_FALSE(p.ok) << line;
        EXPECT_NE(p.error.find(c.error), std::string::npos) << line << "said: " << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << "one line: " << p.error;
    }
}

class UserDir : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // TearDown can unset it again.
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type. A path that
    // cannot be read gives 0, which fails a comparison with 0700.
    static unsigned Mode(const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(UserDir, MadePrivateAndEnteredUnderXdgDataHome) {
    TempWorkingDir dir;
    // Neither data nor deeper exists yet, so entering has to make the parents too, and the
    // parent's mode is checked as well.
    const std::filesystem::path data = dir.path() / "data" / "deeper";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::string path, error;
    ASSERT_TRUE(EnterUserDir(path, error)) << error;
    EXPECT_EQ(path, (data / "frostmere").string());
    EXPECT_EQ(std::filesystem::current_path(), data / "frostmere");
    EXPECT_EQ(Mode(data / "frostmere"), 0700u);
    EXPECT_EQ(Mode(data), 0700u);
    // An existing folder is entered as it is.
    std::filesystem::permissions(data / "frostmere", std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::group_exec);
    // The process already stands inside the folder here; the call still finds it because
    // XDG_DATA_HOME is absolute.
    ASSERT_TRUE(EnterUserDir(path, error)) << error;
    // 0700 for the owner plus 0040 and 0010 for the group. A call that tightened the mode again
    // would show 0700.
    EXPECT_EQ(Mode(data / "frostmere"), 0750u);
}

TEST_F(UserDir, HomeWhenXdgDataHomeIsUnsetOrRelative) {
    TempWorkingDir dir;
    ::setenv("HOME", dir.path().c_str(), 1);
    // The cast gives both list elements the type const char*; a plain nullptr beside a string
    // literal would not compile.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/data"}) {
        if (xdg)
            ::setenv("XDG_DATA_HOME", xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::string path, error;
        ASSERT_TRUE(UserDirPath(path, error)) << error;
        EXPECT_EQ(path, (dir.path() / ".local/share/frostmere").string());
    }
}

TEST_F(UserDir, AFileInTheWayOrNoHomeIsSaid) {
    TempWorkingDir dir;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // A plain file takes the very name the folder needs, so the folder can be neither made nor
    // entered.
    TempWorkingDir::Write("frostmere", "not a folder");
    std::string path, error;
    EXPECT_FALSE(EnterUserDir(path, error));
    EXPECT_NE(error.find("frostmere: not a folder"), std::string::npos) << error;

    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_FALSE(UserDirPath(path, error));
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

TEST(HighScoreSaving, OffLeavesTheFileAsItWas) {
    TempWorkingDir dir;
    TempWorkingDir::Write(kHighScoreFile, "100");
    SetHighScoreSaving(false);
    // With saving off the write still reports success, so a caller does not take the skipped write
    // for a failure.
    EXPECT_TRUE(WriteHighScore(12900));
    EXPECT_EQ(TempWorkingDir::Read(kHighScoreFile), "100");
    // The switch outlives the test, so it must end switched on. The same call then replaces the
    // whole content, 100 with 12900.
    SetHighScoreSaving(true);
    EXPECT_TRUE(WriteHighScore(12900));
    EXPECT_EQ(TempWorkingDir::Read(kHighScoreFile), "12900");
}

// Adds nothing to the headless fixture but a suite name of its own.
class HeadlessErrorBox : public HeadlessTest {};

TEST_F(HeadlessErrorBox, WritesCaptionAndTextToStandardError) {
    testing::internal::CaptureStderr();
    // The text comes before the caption in the arguments, but the printed line puts the caption
    // first.
    ShowMessageBox(nullptr, "エラーが起こりました。終了します", "unknown");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "unknown: エラーが起こりました。終了します\n");
}

}  // namespace
