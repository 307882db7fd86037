// SPDX-License-Identifier: MIT
#include "app/bot.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/keyinputdata.h"
#include "app/scene.h"
#include "creatures/chiken.h"
#include "creatures/wolf.h"
#include "game/state.h"
#include "game/update.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

class BotPlay : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StopTrace();  // whole games: no call-by-call record
    }
    void TearDown() override {
        headless::SetKeyProvider(nullptr);
        HeadlessTest::TearDown();
    }

    // A game scene set up by hand: the player at the start and whatever the test adds.
    static void Field() {
        g_scene = Scene::game;
        g_now = 1000;
        g_end_time = 1000000;
        g_player.x = 2000.0f;
        g_player.y = 2000.0f;
    }
    // A chicken that stays where it is put.
    static void StillChicken(float x, float y) {
        auto c = std::make_unique<Chiken>(x, y);
        c->speed = 0.0f;
        c->next_turn_time = 1 << 30;
        g_animals.push_back(std::move(c));
    }
    // Frames of play with `press` at the keys until a catch; -1 when none in `frames`.
    static int FramesToCatch(const std::function<void(unsigned char*)>& press, int frames) {
        headless::SetKeyProvider(press);
        for (int i = 1; i <= frames; ++i) {
            KeyInputData::Instance().Refresh();
            g_now += 16;
            UpdateGame();
            if (g_catch_counts[Chiken::kKind] > 0) return i;
        }
        return -1;
    }

    TempWorkingDir dir_;  // time-up writes the best score
};

TEST_F(BotPlay, PlaysWholeGamesFromTheTitleAndQuits) {
    Bot bot({.games = 2, .soak_report = false, .print = false});
    EXPECT_EQ(RunBot(bot), 0);
    ASSERT_EQ(bot.Games().size(), 2u);
    for (const BotGame& g : bot.Games()) {
        EXPECT_EQ(g.frames, 7201);  // 120 s at 60 frames a second, the last one past the end
        int catches = 0;
        for (int k = 1; k <= 4; ++k) catches += g.catches[static_cast<std::size_t>(k)];
        EXPECT_GT(catches, 5);
    }
    EXPECT_EQ(g_scene, Scene::result);  // Esc came on the last result screen
}

TEST_F(BotPlay, WalksAroundAFeatureToThePrey) {
    Field();
    g_objects.push_back(std::make_unique<MapTree>(2100.0f, 2000.0f));
    StillChicken(2200.0f, 2000.0f);
    // Straight on, the tree stops the walk for good.
    EXPECT_EQ(FramesToCatch([](unsigned char* keys) { keys[key::d] = 1; }, 600), -1);
    const float stuck_x = g_player.x;
    EXPECT_LT(stuck_x, 2100.0f - MapTree::kRadius - Player::kRadius + 0.01f);

    Bot bot({});
    const int frames = FramesToCatch([&bot](unsigned char* keys) { bot.Press(keys); }, 600);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 120);  // about the way around, not a wander
}

TEST_F(BotPlay, KeepsAwayFromAPredatorBeforeChasingPrey) {
    Field();
    StillChicken(2600.0f, 2000.0f);
    Bot bot({});
    EXPECT_EQ(bot.Steer().dx, 1);  // nothing in the way: straight for the prey

    g_animals.push_back(std::make_unique<Wolf>(2050.0f, 2000.0f));
    Bot wary({});
    EXPECT_EQ(wary.Steer().dx, -1);
}

}  // namespace
