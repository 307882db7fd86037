// SPDX-License-Identifier: MIT
#include "screens/title.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "game/update.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

// Checks what the title does with keys: which ones start a game, what a start resets, which sounds
// it plays and how the saved best is taken in. Tests press keys, call UpdateTitle for one frame,
// then read the global state or the trace. SetUp enters the title and clears the trace, so the
// title's own opening sounds are not counted. Loops that start several games set g_scene back to
// the title each time.
class Title : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        EnterTitle();
        ClearTrace();
    }
    // Keeps only the sound calls, in the order they were made, so a test can compare the whole
    // sequence and catch an extra sound as well as a missing one.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& c : TracedCalls())
            if (c.name == "PlaySound" || c.name == "StopSound" || c.name == "SetSoundPosition")
                out.push_back(c.name + " " + c.args);
        return out;
    }
    TempWorkingDir dir_;
};

TEST_F(Title, StartKeysBeginAGame) {
    for (int start : {key::z, key::x, key::enter}) {
        g_scene = Scene::title;
        // Leftovers of an earlier game, all different from a fresh start's values, so a field the
        // start forgets to reset shows up below.
        g_score = 77;
        g_catch_counts = {1, 2, 3, 4, 5, 6, 7};
        g_stunned = true;
        g_objects.clear();
        Press({start});
        UpdateTitle();
        EXPECT_EQ(g_scene, Scene::game);
        EXPECT_EQ(g_score, 0);
        EXPECT_FALSE(g_stunned);
        for (int32_t c : g_catch_counts) EXPECT_EQ(c, 0);
        // A hunt lasts 120000 ms, two minutes. The equality is exact, so it needs NowMs to give
        // the same value here as during the start.
        EXPECT_EQ(g_end_time, NowMs() + 120000);
        EXPECT_EQ(g_objects.size(), 39u);
        EXPECT_EQ(g_animals.size(), 56u);
        EXPECT_EQ(g_player.x, 2000.0f);
    }
}

// A game started after another is the game a fresh run starts, whatever the last one left: a
// kept game is played alone when it is checked (a board's verifier, a review). Compared after
// the first update, which places the camera.
TEST_F(Title, AGameAfterAnotherStartsAsAFreshRunWould) {
    // The random value is fixed for one start, so two hashes can differ only through state left
    // from before.
    const auto start = [] {
        UseRandomValueOnce(20261218);
        StartGame();
        UpdateGame();
        return HashGameState();
    };
    ResetGameState();
    const uint64_t fresh = start();
    const struct {
        const char* left;
        std::function<void()> leave;
    } cases[] = {
        {"a stun", [] { g_stunned = true, g_stun_end = 98765; }},
        {"a score", [] { g_score = -1000, g_catch_counts = {0, 1, 2, 3, 4, 5, 6}; }},
        {"the camera and the hunter", [] { g_camera_x = 17, g_player.x = 10.0f; }},
    };
    for (const auto& c : cases) {
        // Resetting first leaves each case with its own leftovers alone, so a failure names the
        // state that leaked.
        ResetGameState();
        c.leave();
        EXPECT_EQ(start(), fresh) << c.left;
    }
}

TEST_F(Title, AStartAndHInOneFrameStartOnlyTheGame) {
    for (int start : {key::z, key::x, key::enter}) {
        g_scene = Scene::title;
        // The previous round ended in a game; entering the title again brings back the music that
        // the expected list begins by stopping.
        EnterTitle();
        ClearTrace();
        Press({start, key::h});
        UpdateTitle();
        EXPECT_EQ(g_scene, Scene::game);
        EXPECT_EQ(g_animals.size(), 56u);
        // The play music plays alone: no how-to-play screen over it, one decision sound.
        const std::vector<std::string> expected = {
            "StopSound sound/Frostmere.ogg",
            "SetSoundPosition 0 sound/Frostmere.ogg",
            "PlaySound sound/in_the_snow.ogg once 1",
            "PlaySound sound/decision.wav once 1",
        };
        EXPECT_EQ(Sounds(), expected);
    }
    // H alone, a frame later, still opens how-to-play.
    g_scene = Scene::title;
    Press({key::h});
    UpdateTitle();
    EXPECT_EQ(g_scene, Scene::how_to_play);
}

TEST_F(Title, TheTitleIsDrawnEveryFrameEvenWhenLeaving) {
    Press({key::h});
    UpdateTitle();
    // Takes the last image drawn, so the title must come after anything else drawn on the frame
    // where H leaves it.
    EXPECT_EQ(Calls("DrawImage").back().args, "0 0 image/title.png 1");
}

TEST_F(Title, TheBestScoreInMemoryNeverGoesDown) {
    struct Case {
        const char* file;
        int32_t before, after;
    };
    // The higher of file and memory wins. "-50" loses to 0, "12345abc" reads as 12345, 100 loses
    // to 500, and an empty file reads as 0 and leaves 3.
    for (const Case c : {Case{"-50", 0, 0},
                         {"12345abc", 0, 12345},
                         {"100", 500, 500},
                         {"900", 500, 900},
                         {"", 3, 3}}) {
        g_high_score = c.before;
        TempWorkingDir::Write("result.txt", c.file);
        g_scene = Scene::title;
        Press({key::enter});
        UpdateTitle();
        EXPECT_EQ(g_high_score, c.after) << c.file;
    }
}

TEST_F(Title, NoOtherKeyStarts) {
    Press({key::t, key::w, key::escape, key::a});
    UpdateTitle();
    EXPECT_EQ(g_scene, Scene::title);
    // The scene alone could hide a half-made start; an empty list shows that no animals were
    // placed.
    EXPECT_TRUE(g_animals.empty());
}

}  // namespace
