// SPDX-License-Identifier: MIT
#include "app/entry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "support/headless_fixture.h"

namespace {

class SceneLoop : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("frostmere-entry-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        headless::SetFrameHook(nullptr);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        HeadlessTest::TearDown();
    }
    static void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(headless::LoadKeyScript(text, &error)) << error;
    }

    std::filesystem::path dir_, old_;
};

// A stray Esc once ended a 2-minute game at once: it quits only when held 36 frames (0.6 s).
TEST_F(SceneLoop, EscQuitsOnlyWhenHeld36FramesAndATapOnTheTitleDoesNothing) {
    struct Case {
        const char* keys;
        int presented;  // frames shown before the loop ended (100: it did not end)
    };
    for (const Case& c : {Case{"Esc 3 100\n", 39},             // reads of frames 3..38: 36 of them
                          Case{"Esc 3 37\n", 100},             // one frame short
                          Case{"Esc 3 3\nEsc 5 40\n", 41}}) {  // a tap counts for nothing
        SCOPED_TRACE(c.keys);
        headless::Reset();
        KitEnd();
        KitInit();
        KeyInputData::Instance().Clear();
        g_scene = Scene::title;
        ClearTrace();
        headless::SetFrameLimit(100);
        Script(c.keys);
        EXPECT_EQ(RunEntry(), 0);
        EXPECT_EQ(headless::FramesPresented(), c.presented);
        EXPECT_EQ(g_scene, Scene::title);  // a tap on the title does nothing
        EXPECT_EQ(Count("KitEnd"), 1);
    }
}

TEST_F(SceneLoop, WindowClosedEndsWithZero) {
    headless::SetFrameLimit(5);
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(headless::FramesPresented(), 5);
    EXPECT_EQ(Count("ShowMessageBox"), 0);
}

TEST_F(SceneLoop, ImpossibleSceneShowsTheErrorBoxAndReturnsMinusOne) {
    headless::SetFrameLimit(100);
    headless::SetFrameHook([](int frames) {
        if (frames == 2) g_scene = static_cast<Scene>(7);
    });
    EXPECT_EQ(RunEntry(), -1);
    const auto boxes = TracedCallsNamed("ShowMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args, "\"エラーが起こりました。終了します\" \"unknown\"");
    EXPECT_EQ(TracedCalls().back().name, "KitEnd") << "KitEnd runs after the box";
    EXPECT_EQ(Count("KitEnd"), 1);
}

TEST_F(SceneLoop, HowToPlayOpensAndZReturnsWithoutRestartingTheTitleMusic) {
    headless::SetFrameLimit(12);
    Script("H 2 2\nX 5 5\nZ 8 8\n");
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(g_scene, Scene::title);
    EXPECT_EQ(Count("DrawImage", "0 0 image/how_to_play.png 0"), 6);  // frames 3..8
    EXPECT_EQ(Count("PlaySound", "sound/cancell.wav once 1"), 1);
    EXPECT_EQ(Count("PlaySound", "sound/decision.wav"), 1);
    EXPECT_EQ(Count("PlaySound", "sound/Frostmere.ogg"), 1) << "still playing: not restarted";
}

TEST_F(SceneLoop, TimeRunningOutDuringAStunWaitsForTheStunToEnd) {
    g_assets_loaded = false;
    LoadAssets();
    g_scene = Scene::game;
    headless::SetNow(10000);
    g_player.x = g_player.y = 2000.0f;
    g_objects.push_back(std::make_unique<Stone>(300.0f, 300.0f));
    g_objects.push_back(std::make_unique<Stone>(3900.0f, 3900.0f));
    g_stunned = true;
    g_stun_end = 10500;
    g_end_time = 10200;

    int frames = 0;
    while (g_scene == Scene::game && frames < 200) {
        const bool was_stunned = g_stunned;
        ASSERT_EQ(PumpMessages(), 0);  // the frame begins: its clock is read
        DispatchScene();
        ++frames;
        if (was_stunned && !g_stunned) {
            // The frame the stun ends respawns and draws; no update, no time-up yet.
            EXPECT_EQ(g_scene, Scene::game);
            EXPECT_EQ(g_animals.size(), 56u);
            EXPECT_EQ(g_player.x, 2000.0f);
        }
        PresentFrame();
    }
    EXPECT_EQ(g_scene, Scene::result);
    EXPECT_GT(g_now, 10500) << "ended only after the stun";
    // 10500 first passes at 10516: that frame respawns, the next one updates and ends.
    EXPECT_EQ(g_now, 10533);
}

TEST_F(SceneLoop, NothingMovesDuringAStun) {
    g_assets_loaded = false;
    LoadAssets();
    g_scene = Scene::game;
    headless::SetNow(5000);
    g_stunned = true;
    g_stun_end = 5900;
    g_end_time = 100000;
    g_player.x = 123.0f;
    g_player.trail.push_back({4000, 123.0f, 0.0f, 0, 0});  // already past expiry
    DispatchScene();
    EXPECT_EQ(g_player.x, 123.0f);
    EXPECT_EQ(g_player.trail.size(), 1u);
}

TEST_F(SceneLoop, AWholeGameFromTitleToResultAndBack) {
    // Z starts, D walks right for a while, the game runs out after 7200 frames, Z returns.
    headless::SetFrameLimit(7400);
    SetTraceFilter({"PlaySoundFile", "LoadMusic", "CreateFontToHandle"});
    Script("Z 1 1\nD 10 400\nS 400 700\nZ 7300 7300\n");
    {
        std::ofstream best("result.txt");
        best << "-5";
    }
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(g_scene, Scene::title);
    EXPECT_EQ(Count("PlaySoundFile", "\"sound/finish_sound.mp3\" once"), 1);
    EXPECT_EQ(Count("LoadMusic", "\"sound/result.ogg\""), 1);
    // The HUD's two, the result's three, the daily line's, the review hint's.
    EXPECT_EQ(Count("CreateFontToHandle"), 7);
    std::ifstream in("result.txt");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (g_score > 0)
        EXPECT_EQ(content, std::to_string(g_score));
    else
        EXPECT_EQ(content, "-5");
    EXPECT_EQ(g_high_score, std::max(0, g_score));
}

}  // namespace

namespace {

TEST(Locale, AMissingUserLocaleStillGivesUtf8TextHandling) {
    for (const char* lang : {"ja_JP.SJIS", "xx_YY.UTF-8", "C", ""}) {
        ::setenv("LC_ALL", lang, 1);
        EXPECT_NO_THROW(SetUpLocale()) << lang;
        EXPECT_GT(MB_CUR_MAX, 1u) << lang;  // multibyte narrow text: UTF-8
    }
    ::unsetenv("LC_ALL");
}

}  // namespace
