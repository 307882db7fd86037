// SPDX-License-Identifier: MIT
#include "screens/result.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "build_settings.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/share.h"
#include "screens/temp_dir.h"
#include "screens/title.h"
#include "support/headless_fixture.h"

namespace {

// Checks both halves of a hunt's end: FinishGame, which settles the best score, starts the sounds
// and switches the scene, and UpdateResult, which draws the screen and answers its keys.
// FinishGame compares g_score with g_high_score, so tests of saving set them before it, while
// tests of the screen set their numbers after it. Files land in the fixture's temporary directory.
class Result : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        ClearTrace();
    }
    TempWorkingDir dir_;
};

TEST_F(Result, TimeUpPlaysMakesFontsOnceAndSwitchesScene) {
    g_score = 0;
    FinishGame();
    EXPECT_EQ(g_scene, Scene::result);
    EXPECT_EQ(Count("PlaySoundFile", "\"sound/finish_sound.mp3\" once"), 1);
    EXPECT_EQ(Count("PlaySound", "sound/result.ogg loop 1"), 1);
    EXPECT_EQ(Count("CreateFontToHandle"), 3);
    const auto fonts = Calls("CreateFontToHandle");
    // rfind from position 0 is a prefix test: face, size and thickness must match, and whatever
    // follows is left open.
    EXPECT_EQ(fonts[0].args.rfind("\"ＭＳ 明朝\" 50 4 0 ", 0), 0u);
    EXPECT_EQ(fonts[1].args.rfind("\"ＭＳ 明朝\" 130 10 0 ", 0), 0u);
    EXPECT_EQ(fonts[2].args.rfind("\"ＭＳ 明朝\" 70 10 0 ", 0), 0u);
    // The trace is not cleared in between, so the counts below cover both finishes together.
    FinishGame();
    EXPECT_EQ(Count("CreateFontToHandle"), 3) << "later games reuse them";
    EXPECT_EQ(Count("LoadMusic", "\"sound/result.ogg\""), 1);
}

TEST_F(Result, OnlyAStrictlyBetterScoreIsWritten) {
    struct Case {
        int32_t best, score;
        bool written;
    };
    for (const Case c :
         {Case{0, 0, false}, {0, -400, false}, {0, 1, true}, {500, 500, false}, {500, 501, true}}) {
        ::unlink("result.txt");
        g_high_score = c.best;
        g_score = c.score;
        FinishGame();
        // The file is gone before each case, and WriteHighScore would put even a negative score
        // into a missing file. It is therefore the comparison with g_high_score that keeps -400
        // out when the best is 0.
        EXPECT_EQ(access("result.txt", F_OK) == 0, c.written) << c.best << " " << c.score;
        if (c.written) {
            EXPECT_EQ(TempWorkingDir::Read("result.txt"), std::to_string(c.score));
        }
        EXPECT_EQ(g_high_score, std::max(c.best, c.score));
    }
}

TEST_F(Result, AnUnwritableFolderKeepsTheGameAndTheBestScoreInMemory) {
    // A working directory that no longer exists cannot take the file (root ignores modes).
    const auto gone = dir_.path() / "gone";
    std::filesystem::create_directory(gone);
    // The process must enter the folder before it is removed; afterwards the relative name
    // result.txt has no directory to be made in.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    g_score = 4000;
    testing::internal::CaptureStderr();
    FinishGame();
    const std::string err = testing::internal::GetCapturedStderr();
    // The best in memory rises although the write failed, so it still counts for the rest of the
    // run.
    EXPECT_EQ(g_high_score, 4000);
    EXPECT_EQ(g_scene, Scene::result);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\n');
    std::filesystem::current_path(dir_.path());
}

TEST_F(Result, ScreenShowsCountersAndScoresInTheirFormats) {
    FinishGame();
    ClearTrace();
    // The 9s mark counters that the checked texts must not show: "x1" comes from index 1, "x22"
    // from index 2 and "x4" from index 4.
    g_catch_counts = {9, 1, 22, 3, 4, 9, 9};
    g_score = -1000;
    g_high_score = 420;
    UpdateResult();
    const auto texts = Calls("DrawText");
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0].args, "170 210 000000 font50/4 \"x1\"");
    EXPECT_EQ(texts[1].args, "340 210 000000 font50/4 \"x22\"");
    EXPECT_EQ(texts[3].args, "680 210 000000 font50/4 \"x4\"");
    // Scores are padded to five digits with the sign on top, so -1000 becomes "-01000" and 420
    // becomes "00420".
    EXPECT_EQ(texts[4].args, "350 420 e7ca4b font130/10 \"-01000\"");
    EXPECT_EQ(texts[5].args, "90 450 e7ca4b font70/10 \"00420\"");
    EXPECT_EQ(texts[6].args, "24 14 c8d6eb font18/3 \"R: watch this hunt again\"");
    EXPECT_EQ(Calls("DrawImage")[0].args, "0 0 image/UI/result_UI.png 1");
}

TEST_F(Result, ShareAndReturnInOneFrame) {
    EnterTitle();
    StopSound(g_title_music);  // as a game start does
    FinishGame();
    // Set after FinishGame, so 1200 is the score the shared address must carry and not one that
    // was saved as a best.
    g_score = 1200;
    ClearTrace();
    Press({key::t, key::z});
    UpdateResult();
    EXPECT_EQ(g_scene, Scene::title);
    const auto urls = Calls("OpenUrl");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].args, "\"" + ShareAddress(1200) + "\"");
    // One decision sound for each key: T shares and Z returns, and neither swallows the other in
    // the same frame.
    EXPECT_EQ(Count("PlaySound", "sound/decision.wav"), 2);
    EXPECT_EQ(Count("StopSound", "sound/result.ogg"), 1);
    EXPECT_EQ(Count("PlaySound", "sound/Frostmere.ogg loop 0"), 1);
    // The screen is still drawn on the frame that leaves it.
    EXPECT_EQ(Count("DrawImage", "0 0 image/UI/result_UI.png"), 1);
}

TEST_F(Result, ShareAddressByteForByte) {
    const std::string tail =
        "%E7%82%B9%E3%81%A7%E3%81%99%EF%BC%81%20%23Frostmere%20%23Kobblefest%20VER1.1.0.2";
    // The score goes in as a plain decimal, without the padding used on the screen and with its
    // minus sign kept.
    EXPECT_EQ(ShareAddress(4200), std::string(FROSTMERE_SHARE_ENDPOINT) + "4200" + tail);
    EXPECT_EQ(ShareAddress(-1000), std::string(FROSTMERE_SHARE_ENDPOINT) + "-1000" + tail);
    EXPECT_EQ(ShareAddress(0), std::string(FROSTMERE_SHARE_ENDPOINT) + "0" + tail);
}

}  // namespace
