// SPDX-License-Identifier: MIT
// The settings file: what it holds, what a damaged or hostile one leaves, how it is written,
// and what a run writes back. Every file lives in a temporary folder named by XDG_CONFIG_HOME.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/accessibility.h"
#include "app/entry.h"
#include "app/keyinputdata.h"
#include "app/run_options.h"
#include "app/scene.h"
#include "app/setup_comforts.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

// Follows settings from text to effect and back: LoadSettings parses the file, SetUpComforts
// carries the result into the kit and the game's globals, and KeepComforts or the options screen
// writes changes back. The fixture resets those globals after each test, since volumes, mute and
// captions belong to the process. The tests that play the options screen need a fixed order:
// comforts first, then key script and frame limit, then RunEntry, and the last look at the file
// after it.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    // N counts the literal's own terminator, so N - 1 drops that one and keeps those in the
    // middle. Building the string from a bare pointer would stop at the first NUL.
    return std::string(text, N - 1);  // NUL bytes included
}

class SettingsFile : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Unset and empty are both kept as an empty string, so TearDown unsets the variable in
        // either case.
        old_xdg_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        // Only the path is worked out here. The folder is not made until WriteFile or SaveSettings
        // needs it, which the tests of a missing file and of a first save rely on.
        folder_ = dir_.path() / "frostmere";
        path_ = (folder_ / "settings.ini").string();
    }
    void TearDown() override {
        if (old_xdg_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", old_xdg_.c_str(), 1);
        // Puts the process-wide state back by hand, because settings applied by one test would
        // otherwise be the starting point of the next.
        SetVolumes(100, 100);
        SetMute(false);
        SetStartFullscreen(false);
        SetStartWindowSize(0, 0);
        g_step_captions = g_positional_steps = false;
        HeadlessTest::TearDown();
    }
    // Opening the stream empties an older file, so each case of a table replaces the one before.
    // Binary mode keeps the bytes as given.
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(folder_);
        std::ofstream(path_, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declared first and so destroyed last among these members; the folder is still there while
    // TearDown runs.
    TempWorkingDir dir_;
    std::string old_xdg_;
    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(SettingsFile, TheFolderFollowsXdgThenHome) {
    EXPECT_EQ(ConfigFolder(), folder_.string());
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as XDG says
    const char* home = std::getenv("HOME");
    // The fallback is checked only where HOME is itself an absolute path, since the expected text
    // is built from it.
    if (home && home[0] == '/') {
        EXPECT_EQ(ConfigFolder(), std::string(home) + "/.config/frostmere");
    }
}

TEST_F(SettingsFile, AWrittenFileReadsBackTheSame) {
    Settings s;
    s.fullscreen = true;
    s.window_width = 1280;
    s.window_height = 720;
    s.music_volume = 30;
    // Zero is a real volume and must come back as 0, not as the default of 100.
    s.effects_volume = 0;
    s.mute = true;
    s.pause_on_focus_loss = true;
    s.step_captions = true;
    s.positional_steps = true;
    s.board_url = "https://board.example:8460/club";
    s.board_name = "雪 fox";
    s.board_send_always = true;
    // An empty string means success for both saving and loading. The folder does not exist yet, so
    // this save has to create it.
    EXPECT_EQ(SaveSettings(path_, s), "");
    Settings back;
    EXPECT_EQ(LoadSettings(path_, back), "");
    EXPECT_EQ(back, s);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // No temporary file is left beside it.
    int files = 0;
    // Adds 1 for each entry that exists; a leftover temporary file would make the sum 2.
    for (const auto& e : std::filesystem::directory_iterator(folder_)) files += e.exists();
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsFile, AMissingFileMeansDefaultsWithoutAComplaint) {
    Settings s;
    // Even the folder is missing here, and that still counts as a normal first start.
    EXPECT_EQ(LoadSettings(path_, s), "");
    EXPECT_EQ(s, Settings{});
}

TEST_F(SettingsFile, WhatCannotBeReadKeepsItsDefaultAndTheRestIsTaken) {
    struct Case {
        const char* name;
        std::string text;
        bool complaint;
        int music;  // what music_volume ends as
        bool mute;
    };
    // A bad line costs only itself: after the garbage line, mute = on is still taken. A number out
    // of range is dropped, not clamped, which -1 shows by ending as 100 and not 0. A key counts
    // only in its own section, so music_volume under [cheats] changes nothing. The value with a
    // NUL is refused whole instead of being read as 5.
    const Case cases[] = {
        {"good", "[sound]\nmusic_volume = 40\nmute = yes\n", false, 40, true},
        {"garbage line", "[sound]\nmusic_volume = 40\n%%%% not ini\nmute = on\n", true, 40, true},
        {"huge value", "[sound]\nmusic_volume = 99999999999999999999\nmute = true\n", true, 100,
         true},
        {"out of range", "[sound]\nmusic_volume = 101\n", true, 100, false},
        {"negative", "[sound]\nmusic_volume = -1\n", true, 100, false},
        {"trailing junk", "[sound]\nmusic_volume = 40x\n", true, 100, false},
        {"unknown key", "[sound]\nloudness = 11\nmusic_volume = 20\n", true, 20, false},
        {"unknown section", "[cheats]\nmusic_volume = 20\n", true, 100, false},
        {"not a bool", "[sound]\nmute = maybe\n", true, 100, false},
        {"binary bytes", Bytes("[sound]\nmute = true\n\xff\xfe\x00\x01zz\nmusic_volume = 5\n"),
         true, 5, true},
        {"a NUL in a value", Bytes("[sound]\nmusic_volume = 5\0 0\nmute = true\n"), true, 100,
         true},
        {"empty", "", false, 100, false},
        {"very long line", "[sound]\nmusic_volume = " + std::string(5000, '7') + "\n", true, 100,
         false},
    };
    for (const Case& c : cases) {
        WriteFile(c.text);
        Settings s;
        const std::string complaint = LoadSettings(path_, s);
        EXPECT_EQ(!complaint.empty(), c.complaint) << c.name << ": " << complaint;
        // The complaint stays on one line even when the damage spans several lines or holds raw
        // bytes.
        EXPECT_EQ(complaint.find('\n'), std::string::npos) << c.name;
        EXPECT_EQ(s.music_volume, c.music) << c.name;
        EXPECT_EQ(s.mute, c.mute) << c.name;
        // No case names effects_volume, so damage elsewhere must leave it at its default.
        EXPECT_EQ(s.effects_volume, 100) << c.name;
    }
}

TEST_F(SettingsFile, ABoardIsTakenOnlyWhenItsAddressAndNameAreSound) {
    struct Case {
        std::string text;
        bool complaint;
        const char* url;
        const char* name;
        bool always;
    };
    // An empty url or name is a valid way to have no board and brings no complaint. A name of 24
    // characters is taken and one of 25 is dropped whole, not cut to fit. Only send = always sets
    // the flag.
    const Case cases[] = {
        {"[board]\nurl = http://127.0.0.1:8460\nname = Ann\nsend = always\n", false,
         "http://127.0.0.1:8460", "Ann", true},
        {"[board]\nurl =\nname =\nsend = ask\n", false, "", "", false},
        {"[board]\nurl = file:///etc/passwd\n", true, "", "", false},
        {"[board]\nurl = ftp://host/\n", true, "", "", false},
        {"[board]\nurl = http://\n", true, "", "", false},
        {"[board]\nurl = http://a b/\n", true, "", "", false},
        {"[board]\nname = " + std::string(25, 'n') + "\n", true, "", "", false},
        {"[board]\nname = " + std::string(24, 'n') + "\n", false, "", "nnnnnnnnnnnnnnnnnnnnnnnn",
         false},
        {Bytes("[board]\nname = a\x01b\n"), true, "", "", false},
        {"[board]\nname = \xc3\x28\n", true, "", "", false},  // not UTF-8
        {"[board]\nsend = sometimes\n", true, "", "", false},
    };
    for (const Case& c : cases) {
        WriteFile(c.text);
        Settings s;
        const std::string complaint = LoadSettings(path_, s);
        EXPECT_EQ(!complaint.empty(), c.complaint) << c.text << complaint;
        EXPECT_EQ(s.board_url, c.url) << c.text;
        EXPECT_EQ(s.board_name, c.name) << c.text;
        EXPECT_EQ(s.board_send_always, c.always) << c.text;
    }
}

TEST(BoardUrl, HttpOrHttpsPrintableAndShort) {
    EXPECT_TRUE(ValidBoardUrl("http://127.0.0.1:8460"));
    EXPECT_TRUE(ValidBoardUrl("https://b.example/club/"));
    EXPECT_TRUE(ValidBoardUrl("https://" + std::string(192, 'a')));  // 200 characters
    // The scheme takes 8 characters, so 193 more make 201, one past the longest address accepted.
    EXPECT_FALSE(ValidBoardUrl("https://" + std::string(193, 'a')));
    // The scheme must be in lower case and a host must follow it, so three slashes in a row fail.
    // Control characters and bytes outside ASCII are refused.
    for (const char* bad : {"", "http://", "https:///path", "HTTP://x", "file:///etc/passwd",
                            "http://a\tb", "http://a\x7f", "http://\xc3\xa9"})
        EXPECT_FALSE(ValidBoardUrl(bad)) << bad;
}

TEST(BoardName, PrintableUtf8OfOneTo24Characters) {
    // The wide letters take 3 bytes each, so that name is 24 characters in 30 bytes and still
    // fits. The refused byte sequences are either control characters or not valid UTF-8: c0 af
    // would decode to 2f in two bytes where one is enough, and f4 90 80 80 to 110000 hex.
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"a", true},
        {"今日の狩り", true},
        {std::string(24, 'x'), true},
        {"Ｆｏｘ" + std::string(21, 'x'), true},  // characters, not bytes
        {"", false},
        {std::string(25, 'x'), false},
        {"tab\there", false},
        {"del\x7f", false},
        {"c1\xc2\x85", false},        // NEL, a C1 control
        {"\xc0\xaf", false},          // overlong '/'
        {"\xed\xa0\x80", false},      // a surrogate
        {"cut\xe4\xbb", false},       // a sequence cut short
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(ValidBoardName(c.name), c.ok) << c.name;
}

TEST_F(SettingsFile, AFileThatIsNotAFileGivesDefaults) {
    // Makes the settings folder and, inside it, a folder where the file should be.
    std::filesystem::create_directories(path_);  // a directory of that name
    Settings s;
    EXPECT_NE(LoadSettings(path_, s), "");
    EXPECT_EQ(s, Settings{});
    // Writing over it fails with a reason and leaves it there.
    s.mute = true;
    EXPECT_NE(SaveSettings(path_, s), "");
    EXPECT_TRUE(std::filesystem::is_directory(path_));
    // The folder has to go before WriteFile can open a file under the same name.
    std::filesystem::remove(path_);

    // The first 20 bytes are a valid section and key, yet mute must stay off: a file this large is
    // refused as a whole, unlike the line of 5000 digits above, which lost only itself.
    WriteFile("[sound]\nmute = true\n" + std::string(70000, '#'));  // too large to be ours
    Settings big;
    EXPECT_NE(LoadSettings(path_, big), "");
    EXPECT_EQ(big, Settings{});
}

TEST_F(SettingsFile, SwitchesWinForTheRunAndAreNotSaved) {
    WriteFile("[sound]\nmusic_volume = 40\n[display]\nfullscreen = true\n");
    RunOptions options;
    options.music_volume = 10;
    // An explicit off, which has to beat fullscreen = true in the file.
    options.fullscreen = 0;
    options.mute = true;
    SetUpComforts(options);
    // Two views are held side by side: the file's own values, where the music stays at 40, and the
    // values of this run with the switches laid over them, where it is 10.
    EXPECT_EQ(FileSettings().music_volume, 40);
    EXPECT_EQ(RunSettings().music_volume, 10);
    EXPECT_FALSE(RunSettings().fullscreen);
    EXPECT_TRUE(KitMuted());
    KeepComforts();  // nothing changed during the run: the file stays as the player wrote it
    // Compares the text, not the parsed values, so a rewrite in another layout would fail too.
    EXPECT_EQ(ReadFile(), "[sound]\nmusic_volume = 40\n[display]\nfullscreen = true\n");
}

TEST_F(SettingsFile, WhatThePlayerChangedInARunIsKept) {
    WriteFile("[sound]\nmusic_volume = 40\n");
    SetUpComforts(RunOptions{});
    // The changes are made where the keys make them, in the kit and in a global, so KeepComforts
    // has to gather them from both places.
    SetMute(true);           // M
    g_step_captions = true;  // C
    KeepComforts();
    Settings s;
    EXPECT_EQ(LoadSettings(path_, s), "");
    EXPECT_TRUE(s.mute);
    EXPECT_TRUE(s.step_captions);
    // A value the player did not touch must survive the rewrite.
    EXPECT_EQ(s.music_volume, 40);
}

TEST_F(SettingsFile, CaptionsOnForASilentMachineAreNotThePlayersChoice) {
    WriteFile("[sound]\nmusic_volume = 40\n");
    SetUpComforts(RunOptions{});
    // Turns the captions on without the player asking, so KeepComforts must tell this apart from a
    // press of C and leave the file alone.
    CaptionsForSilence();
    KeepComforts();
    EXPECT_EQ(ReadFile(), "[sound]\nmusic_volume = 40\n");
    // Turned off with C in that run, they stay off.
    SetUpComforts(RunOptions{});
    CaptionsForSilence();
    // The captions now stand as the file has them, and the automatic switch before it must not be
    // saved in their place.
    g_step_captions = false;
    KeepComforts();
    Settings s;
    EXPECT_EQ(LoadSettings(path_, s), "");
    EXPECT_FALSE(s.step_captions);
}

// A recording that pressed C, F11 and M, played back or run headless, once rewrote the viewer's
// settings. Only the window game played by the player may.
TEST_F(SettingsFile, OnlyThePlayersOwnGameSavesWhatChanged) {
    struct Case {
        std::vector<std::string> args;
        bool saves;
    };
    const Case cases[] = {
        {{}, true},
        {{"--mute", "--record", "mine.rec"}, true},
        {{"--user-dir"}, true},
        {{"--headless"}, false},
        {{"--headless", "--frames", "60", "--keys", "c.keys"}, false},
        {{"--headless", "--bot"}, false},
        {{"--replay", "theirs.rec"}, false},
        {{"theirs.rec"}, false},
        {{"--headless", "--replay", "theirs.rec"}, false},
    };
    const std::string before = "[sound]\nmusic_volume = 40\n";
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "frostmere");
        std::vector<char*> argv;
        // As with any argv built from strings, the vector must have its final size before the
        // pointers are taken.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        RunOptions options;
        std::string error;
        ASSERT_TRUE(ParseRunOptions(static_cast<int>(args.size()), argv.data(), options, error))
            << error;
        WriteFile(before);
        SetUpComforts(options);
        // Flipped, not set to true, because the row with --mute starts out muted and setting it
        // again would change nothing.
        SetMute(!KitMuted());                // M
        g_step_captions = !g_step_captions;  // C
        KeepComforts();
        // Saving shows as any difference in the text. For the row without arguments, args.back()
        // is the program name.
        EXPECT_EQ(ReadFile() != before, c.saves) << args.back();
        // The same gate holds for any other writer of the file, such as an options screen.
        EXPECT_EQ(SaveSettings(path_, Settings{}), "");
        // SaveSettings returns an empty string in the rows that must not save as well, so only the
        // file's content shows whether it wrote.
        EXPECT_EQ(ReadFile() != before, c.saves) << args.back();
        // The gate is process-wide, so it is opened again before the next row or test; a row that
        // closed it would otherwise keep later saves from reaching the file.
        SetSettingsSaving(true);
    }
}

// The options screen by keys alone, as a player finds it: O on the title, two steps down the
// music, captions on, back. Each change is in the file at once and the next start takes it.
TEST_F(SettingsFile, TheOptionsScreenAppliesAndSavesEachChange) {
    WriteFile("[sound]\neffects_volume = 70\n");
    RunOptions options;
    options.effects_volume = 30;  // a switch of this run: used, never saved
    SetUpComforts(options);
    std::string error;
    // Each line is a key with its first and last frame, so these are single-frame presses. Left
    // and A take the music from 100 to 80. Two Downs, S and another Down pass effects, mute and
    // fullscreen to reach the captions, which Enter turns on. One more Down and Right turn on the
    // row below, and X leaves at frame 40.
    ASSERT_TRUE(headless::LoadKeyScript(
        "O 3 3\nLeft 6 6\nA 9 9\nDown 12 12\nDown 15 15\nS 18 18\nDown 21 21\nEnter 27 27\n"
        "Down 30 30\nRight 33 33\nX 40 40\n",
        &error))
        << error;
    // Ends the run a few frames after the last key, at 40; without a limit the script would not
    // stop it.
    headless::SetFrameLimit(45);
    Settings at_30;
    bool options_at_30 = false;
    // Looks in at frame 30, after Enter at 27 and before X at 40, to show that the change was
    // saved while the screen was still open.
    headless::SetFrameHook([&](int frames) {
        if (frames != 30) return;
        LoadSettings(path_, at_30);
        options_at_30 = g_scene == Scene::options;
    });
    EXPECT_EQ(RunEntry(), 0);
    // The hook holds references to local variables of this test, so it is removed before they go
    // out of scope.
    headless::SetFrameHook(nullptr);
    EXPECT_TRUE(options_at_30);
    EXPECT_EQ(at_30.music_volume, 80);  // saved before the screen was left
    EXPECT_TRUE(at_30.step_captions);
    EXPECT_EQ(g_scene, Scene::title);  // X went back
    EXPECT_TRUE(g_step_captions);
    EXPECT_TRUE(g_positional_steps);  // the next row down, Right: on
    // The mixer counts to 128 and the division drops the rest: 80 percent gives 102, and the 30
    // percent of the switch below gives 38.
    EXPECT_EQ(headless::Levels().music, 80 * 128 / 100);
    EXPECT_EQ(headless::Levels().effects, 30 * 128 / 100);
    KeepComforts();  // the end of the run changes nothing more
    Settings saved;
    EXPECT_EQ(LoadSettings(path_, saved), "");
    EXPECT_EQ(saved.music_volume, 80);
    // The screen saved several times while the effects played at 30, yet the file must keep its
    // own 70.
    EXPECT_EQ(saved.effects_volume, 70);
    EXPECT_TRUE(saved.step_captions);
    EXPECT_TRUE(saved.positional_steps);
    EXPECT_FALSE(saved.mute);
    // The next start.
    g_step_captions = g_positional_steps = false;
    // The globals were cleared just before, so captions that are on afterwards can only have come
    // from the file.
    SetUpComforts(RunOptions{});
    EXPECT_TRUE(g_step_captions);
    EXPECT_EQ(RunSettings().music_volume, 80);
}

TEST_F(SettingsFile, EveryOptionRowReachesWhatHoldsItsSetting) {
    struct Case {
        const char* keys;  // after O at frame 3
        // Asks the kit whether the change took effect. The row for pausing returns true here and
        // is checked through the file alone.
        std::function<bool()> changed;
        std::function<bool(const Settings&)> saved;
    };
    // In the first row the music goes to 90, 100, stays at 100, then 90, which is 115 of 128;
    // without the stop at the top it would end at 100. In the last row Up from the first row wraps
    // round to the last one.
    const Case cases[] = {
        {"Left 5 5\nRight 7 7\nRight 9 9\nLeft 11 11",
         [] { return headless::Levels().music == 115; },
         [](const Settings& s) { return s.music_volume == 90; }},
        {"Down 5 5\nZ 7 7", [] { return headless::Levels().effects == 128; },
         [](const Settings& s) { return s.effects_volume == 100; }},  // no toggling a slider
        {"Down 5 5\nDown 7 7\nEnter 9 9", [] { return KitMuted(); },
         [](const Settings& s) { return s.mute; }},
        {"Down 5 5\nDown 7 7\nDown 9 9\nRight 11 11", [] { return KitFullscreen(); },
         [](const Settings& s) { return s.fullscreen; }},
        {"Up 5 5\nEnter 7 7", [] { return true; },
         [](const Settings& s) { return s.pause_on_focus_loss; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Without this a row would start from the settings saved by the row before.
        std::filesystem::remove(path_);
        SetUpComforts(RunOptions{});
        headless::Reset();
        KeyInputData::Instance().Clear();
        // None of these scripts presses X, so the row before can end in the options, while O is
        // meant for the title.
        g_scene = Scene::title;
        std::string error;
        ASSERT_TRUE(headless::LoadKeyScript(std::string("O 3 3\n") + c.keys + "\n", &error));
        // The latest key in the table is at frame 11, which leaves a few frames for it to act.
        headless::SetFrameLimit(14);
        EXPECT_EQ(RunEntry(), 0);
        EXPECT_TRUE(c.changed());
        Settings s;
        // A missing file also loads without complaint and gives 100, so the slider row does not
        // depend on a file having been written.
        EXPECT_EQ(LoadSettings(path_, s), "");
        EXPECT_TRUE(c.saved(s));
        // KitMuted and KitFullscreen must not still be true from an earlier row, or a later check
        // could pass for the wrong reason.
        SetMute(false);
        SetFullscreen(false);
        SetVolumes(100, 100);
    }
}

TEST_F(SettingsFile, TheFileReachesTheKitAndTheGame) {
    // The two switches are spelled true and 1 on purpose; both must read as on.
    WriteFile(
        "[display]\nwindow_width = 1024\nwindow_height = 768\n[sound]\neffects_volume = 50\n"
        "[play]\nstep_captions = true\npositional_steps = 1\n");
    SetUpComforts(RunOptions{});
    EXPECT_TRUE(g_step_captions);
    EXPECT_TRUE(g_positional_steps);
    int w = 0, h = 0;
    KitWindowSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Restarts the kit to show that levels set earlier are applied again at the start, and not
    // only when they change.
    KitEnd();
    KitInit();  // the levels set before a start reach the mixer
    // Half of 128 from the file's 50 percent; the music is not in the file and so stays at the
    // full 128.
    EXPECT_EQ(headless::Levels().effects, 64);
    EXPECT_EQ(headless::Levels().music, 128);
}

}  // namespace
