// SPDX-License-Identifier: MIT
#include "game/world.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "creatures/chiken.h"
#include "creatures/deer.h"
#include "creatures/mouse.h"
#include "creatures/rabbit.h"
#include "creatures/snake.h"
#include "creatures/wolf.h"
#include "game/state.h"
#include "platform/kit.h"
#include "platform/random.h"
#include "support/headless_fixture.h"

namespace {

// Checks how the map is generated, how free positions are drawn and how the animals are spawned.
// All of it works on shared globals: GenerateWorld fills g_objects and g_unsnows, SpawnAnimals
// resets the player and fills g_animals, and RandomFreePosition reads g_player to know which
// square to avoid. The random draws are repeatable, so exact counts and positions can be expected;
// a change in the number or order of draws will break these tests.
class World : public HeadlessTest {};

struct FeatureCounts {
    int trees = 0, stones = 0, pipes = 0;
};

// Sorts the features by their dynamic type, since the list holds them through a common base.
FeatureCounts CountFeatures() {
    FeatureCounts c;
    for (const auto& f : g_objects) {
        if (dynamic_cast<const MapTree*>(f.get())) ++c.trees;
        if (dynamic_cast<const Stone*>(f.get())) ++c.stones;
        if (dynamic_cast<const Pipe*>(f.get())) ++c.pipes;
    }
    return c;
}

TEST_F(World, TheFixedMapFromItsSeed) {
    GenerateWorld();  // the player stands at (0, 0) before the first game
    const FeatureCounts c = CountFeatures();
    EXPECT_EQ(c.trees, 14);
    EXPECT_EQ(c.stones, 13);
    EXPECT_EQ(c.pipes, 12);
    ASSERT_EQ(g_unsnows.size(), 10u);
    for (const auto& f : g_objects) {
        EXPECT_GE(f->x, 250.0f);
        EXPECT_LE(f->x, 4000.0f);
        EXPECT_EQ(f->x, static_cast<float>(static_cast<int>(f->x)));  // whole pixels
    }
    for (const auto& u : g_unsnows) {
        EXPECT_GE(u->radius, 10.0f);
        EXPECT_LE(u->radius, 310.0f);
    }
}

TEST_F(World, RegeneratingReplacesTheMapInsteadOfStackingIt) {
    GenerateWorld();
    const float first_x = g_objects[0]->x;
    const size_t features = g_objects.size();
    GenerateWorld();
    EXPECT_EQ(g_objects.size(), features);
    EXPECT_EQ(g_unsnows.size(), 10u);
    // The same position comes back although the test seeds nothing in between, so the map does not
    // depend on draws made earlier.
    EXPECT_EQ(g_objects[0]->x, first_x);
}

TEST_F(World, FreePositionAvoidsTheSquareAroundThePlayerBoundsIncluded) {
    g_player.x = 2000.0f;
    g_player.y = 2000.0f;
    SeedRandom(42);
    for (int i = 0; i < 20000; ++i) {
        const Position p = RandomFreePosition(250);
        // Both bounds count as inside. A point is refused only when x and y are both within 250 of
        // the player; being close on one axis is fine.
        const bool in_x = p.x >= 1750.0f && p.x <= 2250.0f;
        const bool in_y = p.y >= 1750.0f && p.y <= 2250.0f;
        ASSERT_FALSE(in_x && in_y) << p.x << "," << p.y;
        ASSERT_GE(p.x, 250.0f);
        ASSERT_LE(p.y, 4000.0f);
    }
}

TEST_F(World, FreePositionRejectsTheEdgeAndDrawsXThenY) {
    // Find a seed whose first pair lands exactly on the square's edge, then check the retry.
    g_player.x = 2000.0f;
    g_player.y = 2000.0f;
    // Runs alongside the game's generator from the same seed, so it foretells each pair that
    // RandomFreePosition will draw.
    KitRandom probe(7);
    const float x = static_cast<float>(probe.UpTo(3750) + 250);
    const float y = static_cast<float>(probe.UpTo(3750) + 250);
    // Put the player so that the first draw sits exactly on the square's corner.
    g_player.x = x - 100.0f;
    g_player.y = y + 100.0f;
    SeedRandom(7);
    const Position p = RandomFreePosition(100);
    EXPECT_FALSE(p.x == x && p.y == y);
    // The next two values of the probe are the second attempt. Equality shows that one attempt
    // takes exactly two draws, x before y, and that a refused pair is thrown away whole.
    const float x2 = static_cast<float>(probe.UpTo(3750) + 250);
    const float y2 = static_cast<float>(probe.UpTo(3750) + 250);
    EXPECT_EQ(p.x, x2);
    EXPECT_EQ(p.y, y2);
}

TEST_F(World, SpawnMakesFiftyPreyThenSnakeWolfAlternating) {
    GenerateWorld();
    // Leaves traces of an earlier game, so the checks below prove that SpawnAnimals clears them.
    g_player.x = 10.0f;
    g_player.trail.push_back({1, 0, 0, 0, 0});
    g_footprints.push_back({1, 0, 0, 0, 1});
    g_player.direction = 1;
    SpawnAnimals();
    EXPECT_EQ(g_player.x, 2000.0f);
    EXPECT_EQ(g_player.y, 2000.0f);
    EXPECT_EQ(g_player.direction, 1);  // the facing survives
    EXPECT_TRUE(g_player.trail.empty());
    EXPECT_TRUE(g_footprints.empty());
    ASSERT_EQ(g_animals.size(), 56u);
    int prey[5] = {};
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_FALSE(g_animals[i]->enemy);
        ++prey[g_animals[i]->footprint_kind];
    }
    // Kind 0 is left out of the sum, so a prey animal without a proper kind would make it fall
    // short of 50.
    EXPECT_EQ(prey[1] + prey[2] + prey[3] + prey[4], 50);
    for (size_t i = 50; i < 56; ++i) {
        const bool snake = (i - 50) % 2 == 0;
        EXPECT_EQ(typeid(*g_animals[i]) == typeid(Snake), snake) << i;
        EXPECT_EQ(typeid(*g_animals[i]) == typeid(Wolf), !snake) << i;
    }
    for (const auto& a : g_animals) {
        EXPECT_EQ(a->direction, 2);
        EXPECT_TRUE(a->trail.empty());
        // The square lies around the player's new place at 2000, not the old x of 10, so the
        // player has to be reset before the animals are placed.
        EXPECT_FALSE(a->x >= 1750.0f && a->x <= 2250.0f && a->y >= 1750.0f && a->y <= 2250.0f);
    }
}

TEST_F(World, PreySpeciesFollowTheirShares) {
    // Over many spawns the four species come out 28/16/28/28 %.
    GenerateWorld();
    int counts[5] = {};
    for (int round = 0; round < 200; ++round) {
        SpawnAnimals();
        for (size_t i = 0; i < 50; ++i) ++counts[g_animals[i]->footprint_kind];
    }
    // With 10000 animals a share of 0.28 means about 2800, and the tolerance of 0.02 allows 200
    // either way, more than four standard deviations.
    const double total = 200 * 50;
    EXPECT_NEAR(counts[Rabbit::kKind] / total, 0.28, 0.02);
    EXPECT_NEAR(counts[Deer::kKind] / total, 0.16, 0.02);
    EXPECT_NEAR(counts[Mouse::kKind] / total, 0.28, 0.02);
    EXPECT_NEAR(counts[Chiken::kKind] / total, 0.28, 0.02);
}

}  // namespace
