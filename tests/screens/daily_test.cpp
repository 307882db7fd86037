// SPDX-License-Identifier: MIT
// The daily hunt on the title, in the HUD and on the result screen, and the day's best.
#include "game/daily.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "game/daily_hunt.h"
#include "game/draw.h"
#include "game/state.h"
#include "platform/kit.h"
#include "screens/daily_best.h"
#include "screens/daily_screens.h"
#include "screens/highscore.h"
#include "screens/result.h"
#include "screens/temp_dir.h"
#include "screens/title.h"
#include "support/headless_fixture.h"

namespace {

// Runs daily hunts in a headless game and checks what they seed, draw and save. Games start from
// the title's D key or from StartGame with a date, and the tests read the outcome from the trace
// of kit calls, the global game state and the day's best file. The trace keeps growing until
// ClearTrace, so a test clears it just before the step it looks at. The date and the saving switch
// are globals that outlive a test, so TearDown puts them back.
class Daily : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        EnterTitle();
        ClearTrace();
    }
    void TearDown() override {
        // The replay case below switches saving off; left off, it would keep later tests in this
        // process from writing their scores.
        SetHighScoreSaving(true);
        g_daily_date.clear();
        HeadlessTest::TearDown();
    }
    // The arguments keep call order: index 0 is the map's fixed seed, index 1 the value that sets
    // the game's chance.
    static std::vector<std::string> Seeds() {
        std::vector<std::string> out;
        for (const auto& c : Calls("SeedRandom")) out.push_back(c.args);
        return out;
    }
    // Flattens the positions to x, y, x, y in list order, so comparing two results compares both
    // place and order: 56 animals give 112 floats.
    static std::vector<float> Animals() {
        std::vector<float> out;
        for (const auto& a : g_animals) out.insert(out.end(), {a->x, a->y});
        return out;
    }
    // The quotes are part of the search, so the whole text must match: "Daily 12-16" is not found
    // in "Daily 12-16 best 00500".
    static bool DrewText(const std::string& text) {
        for (const auto& c : Calls("DrawText"))
            if (c.args.find("\"" + text + "\"") != std::string::npos) return true;
        return false;
    }
    TempWorkingDir dir_;
};

TEST_F(Daily, DOnTheTitleStartsTodaysHunt) {
    EnterTitle();
    ClearTrace();
    Press({key::d});
    UpdateTitle();
    EXPECT_EQ(g_scene, Scene::game);
    EXPECT_EQ(g_animals.size(), 56u);
    EXPECT_EQ(g_daily_date, LocalDate());
    // The map's fixed seed, then the day's value where an ordinary game takes the system's.
    const std::vector<std::string> daily = {"5498513", std::to_string(DailyRandom(LocalDate()))};
    EXPECT_EQ(Seeds(), daily);
    EXPECT_TRUE(DrewText("D: Daily hunt " + LocalDate() + " / 今日の狩り"));

    // The next ordinary game takes the system's value again.
    g_scene = Scene::title;
    // Without this, Seeds() would still hold the daily game's two values and index 1 below would
    // be the old one.
    ClearTrace();
    Press({key::z});
    UpdateTitle();
    EXPECT_EQ(g_daily_date, "");
    ASSERT_EQ(Seeds().size(), 2u);
    // The system's value cannot be known beforehand, so the test can only ask that it differs from
    // the day's.
    EXPECT_NE(Seeds()[1], daily[1]);
}

TEST_F(Daily, ADayHasItsOwnAnimals) {
    StartGame("2026-12-16");
    const std::vector<float> first = Animals();
    StartGame("2026-12-16");
    EXPECT_EQ(Animals(), first);
    StartGame("2026-12-17");
    EXPECT_NE(Animals(), first);
}

TEST_F(Daily, TheHudMarksADailyHunt) {
    StartGame("2026-12-16");
    ClearTrace();
    DrawGame();
    EXPECT_TRUE(DrewText("Daily 12-16"));
    StartGame();
    ClearTrace();
    DrawGame();
    for (const auto& c : Calls("DrawText")) EXPECT_EQ(c.args.find("Daily"), std::string::npos);
}

TEST_F(Daily, TheDaysBestIsRaisedAndKeptBesideTheBestScore) {
    struct Case {
        const char* before;  // daily.txt before; nullptr: no file
        int32_t score;
        const char* after;
        int32_t shown;
    };
    const Case cases[] = {
        {nullptr, 500, "2026-12-16 500\n", 500},
        {nullptr, -400, "2026-12-16 -400\n", -400},  // a day's first hunt is its best
        {"2026-12-16 900\n", 500, "2026-12-16 900\n", 900},
        {"2026-12-15 100\n2026-12-16 300\n", 500, "2026-12-15 100\n2026-12-16 500\n", 500},
        // What is not a day's line is dropped; the days stay in order.
        {"junk\n2026-12-17 7\n2026-02-30 5\n2026-12-16 x\n\x01\x02", 500,
         "2026-12-16 500\n2026-12-17 7\n", 500},
    };
    for (const Case& c : cases) {
        ::unlink(kDailyBestFile);
        if (c.before) TempWorkingDir::Write(kDailyBestFile, c.before);
        StartGame("2026-12-16");
        // Set after StartGame, because a start puts the score back to 0.
        g_score = c.score;
        FinishGame();
        EXPECT_EQ(TempWorkingDir::Read(kDailyBestFile), c.after) << c.score;
        // The best shown can be above the score just made: with 900 on file, a 500 leaves both the
        // file and the screen at 900.
        EXPECT_EQ(DailyBest(), c.shown) << c.score;
        ClearTrace();
        UpdateResult();
        char line[64];
        // The width of five counts the sign: 900 becomes "00900" and -400 becomes "-0400".
        std::snprintf(line, sizeof line, "Daily 12-16 best %05d", c.shown);
        EXPECT_TRUE(DrewText(line)) << line;
    }
}

TEST_F(Daily, OnlyTheLatestDaysAreKept) {
    std::string many;
    for (int d = 1; d <= 31; ++d)
        many += "2026-10-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + " 1\n";
    for (int d = 1; d <= 30; ++d)
        many += "2026-11-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + " 1\n";
    TempWorkingDir::Write(kDailyBestFile, many);
    // October and November give 61 days, and this one makes 62. The two oldest fall out and 60
    // stay, so 2026-10-03 is the first day still found.
    ASSERT_TRUE(WriteDailyBest("2026-12-01", 5));
    EXPECT_FALSE(ReadDailyBest("2026-10-01").has_value());
    EXPECT_FALSE(ReadDailyBest("2026-10-02").has_value());
    EXPECT_EQ(ReadDailyBest("2026-10-03"), 1);
    EXPECT_EQ(ReadDailyBest("2026-12-01"), 5);
}

TEST_F(Daily, OrdinaryGamesAndReplaysLeaveTheDaysBestAlone) {
    StartGame();
    g_score = 500;
    FinishGame();
    // The working directory starts empty, so a file found here can only come from this game.
    EXPECT_NE(access(kDailyBestFile, F_OK), 0) << "an ordinary game wrote it";
    ClearTrace();
    UpdateResult();
    for (const auto& c : Calls("DrawText")) EXPECT_EQ(c.args.find("Daily"), std::string::npos);

    // The same dated game and score would write a best with saving on; this switch alone makes the
    // difference.
    SetHighScoreSaving(false);
    StartGame("2026-12-16");
    g_score = 500;
    FinishGame();
    EXPECT_NE(access(kDailyBestFile, F_OK), 0) << "a replay wrote it";
}

}  // namespace
