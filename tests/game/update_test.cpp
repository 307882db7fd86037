// SPDX-License-Identifier: MIT
#include "game/update.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "app/assets.h"
#include "creatures/chiken.h"
#include "creatures/deer.h"
#include "creatures/mouse.h"
#include "creatures/rabbit.h"
#include "creatures/snake.h"
#include "creatures/wolf.h"
#include "game/state.h"
#include "support/headless_fixture.h"

namespace {

// Runs single frames of UpdateGame on a hand-placed scene and checks what contact with animals
// does to score, stun, sounds and the animal list, and how camera and loose footprints follow. The
// player stands at (2000, 2000) and each test puts animals at chosen distances with Add. A frame
// tests contact before and after the animals move, so the expected scores depend on which of the
// two passes an animal is touched in.
class GameUpdate : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        g_player.x = 2000.0f;
        g_player.y = 2000.0f;
        g_now = 50000;
        // Two far features so that hiding animals have somewhere to go.
        g_objects.push_back(std::make_unique<Stone>(300.0f, 300.0f));
        g_objects.push_back(std::make_unique<Stone>(3900.0f, 3900.0f));
        ClearTrace();
    }

    template <typename T>
    T& Add(float x, float y) {
        // g_animals owns the animal. The returned reference survives growth of the vector and
        // swaps of slots, but not a clear or the replacement of a caught animal.
        g_animals.push_back(std::make_unique<T>(x, y));
        return static_cast<T&>(*g_animals.back());
    }
};

TEST_F(GameUpdate, ContactDistanceIsTheSumOfRadiiInclusive) {
    struct Case {
        float dx;
        bool caught;
    };
    // Mouse 10 + player 15 = 25.
    for (const Case c : {Case{25.0f, true}, {25.01f, false}, {-25.0f, true}}) {
        g_animals.clear();
        g_score = 0;
        Mouse& m = Add<Mouse>(2000.0f + c.dx, 2000.0f);
        m.walker.move_ai.flee_radius = 0.0f;  // hold still for the second pass
        // Far beyond g_now, so the hiding time does not run out during the test.
        m.walker.move_ai.hide_until = 1 << 30;
        UpdateGame();
        EXPECT_EQ(g_score, c.caught ? 700 : 0) << c.dx;
    }
}

TEST_F(GameUpdate, CatchReplacesTheAnimalInItsSlotAndKeepsItsPrints) {
    for (int i = 0; i < 55; ++i) Add<Chiken>(100.0f + 60.0f * static_cast<float>(i), 100.0f);
    Deer& deer = Add<Deer>(2060.0f, 2000.0f);  // 65 away: touching
    deer.trail = {{g_now + 100, 1.0f, 2.0f, 3, 4}, {g_now + 200, 3.0f, 4.0f, 3, 4}};
    // Moves the deer from the end into the middle, so a replacement appended at the back would not
    // pass for one made in the slot. The chickens are all far from the player.
    std::swap(g_animals[10], g_animals[55]);
    const Animal* old = g_animals[10].get();

    UpdateGame();

    ASSERT_EQ(g_animals.size(), 56u);
    const Animal& fresh = *g_animals[10];
    EXPECT_NE(&fresh, old);
    EXPECT_EQ(typeid(fresh), typeid(Deer));
    EXPECT_EQ(g_score, 1000);
    EXPECT_EQ(g_catch_counts[4], 1);
    EXPECT_EQ(Count("PlaySound", "sound/catch.wav"), 1);
    ASSERT_EQ(g_footprints.size(), 2u);
    EXPECT_EQ(g_footprints[0].x, 1.0f);
    EXPECT_EQ(g_footprints[1].x, 3.0f);
    // The replacement moved once in this frame's movement pass: it stands away from the player.
    EXPECT_FALSE(std::abs(fresh.x - 2000.0f) <= 250.0f - 3.0f &&
                 std::abs(fresh.y - 2000.0f) <= 250.0f - 3.0f);
}

TEST_F(GameUpdate, EnemyTouchedInBothPassesCountsTwice) {
    struct Case {
        bool snake;
        int32_t points;
    };
    // A touched enemy stays in place and is charged in both passes: 2 x -1000 for the snake, 2 x
    // -800 for the wolf.
    for (const Case c : {Case{true, -2000}, {false, -1600}}) {
        g_animals.clear();
        g_score = 0;
        g_stunned = false;
        ClearTrace();
        if (c.snake)
            Add<Snake>(2010.0f, 2000.0f);
        else
            Add<Wolf>(2010.0f, 2000.0f);
        UpdateGame();
        EXPECT_EQ(g_score, c.points);
        EXPECT_TRUE(g_stunned);
        EXPECT_EQ(g_stun_end, g_now + 1000);
        EXPECT_EQ(Count("PlaySound", "sound/miss.wav"), 2);
    }
}

TEST_F(GameUpdate, PreyAndPredatorInOneFrameBothCount) {
    Add<Rabbit>(1970.0f, 2000.0f);
    Snake& s = Add<Snake>(2100.0f, 2000.0f);  // sees the player and steps into contact range
    // At 36 the snake is out of reach in the first pass and touches only after moving, so it costs
    // 1000 once and the score ends at -400.
    s.x = 2036.0f;                            // 2.7 per frame: 33.3 after its step
    UpdateGame();
    EXPECT_EQ(g_catch_counts[2], 1);
    EXPECT_TRUE(g_stunned);
    EXPECT_EQ(g_score, 600 - 1000);
}

TEST_F(GameUpdate, CameraFollowsThePlayerTruncated) {
    g_player.x = 1234.9f;
    g_player.y = -5.5f;
    UpdateGame();
    // The fraction is cut toward zero before the subtraction: 1234.9 gives 225 - 1234 = -1009, and
    // -5.5 gives 225 + 5 = 230.
    EXPECT_EQ(g_camera_x, 225 - 1234);
    EXPECT_EQ(g_camera_y, 225 + 5);
}

TEST_F(GameUpdate, ExpiresLooseFootprintsEveryFrame) {
    g_footprints = {{g_now - 1, 0, 0, 0, 1}, {g_now, 0, 0, 0, 1}};
    UpdateGame();
    EXPECT_EQ(g_footprints.size(), 1u);
}

}  // namespace
