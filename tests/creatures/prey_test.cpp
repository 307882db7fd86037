// SPDX-License-Identifier: MIT
// The four prey: their constants, the chicken's wandering, and whole walks between features.
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "creatures/chiken.h"
#include "creatures/creature_fixture.h"
#include "creatures/deer.h"
#include "creatures/mouse.h"
#include "creatures/rabbit.h"

namespace {

// The tests put trees and the player into shared globals, move g_now by hand and call Update, so
// positions and turn times can be compared exactly. The chicken steers by random draws, which a
// second generator with the same seed predicts. The rabbit, mouse and deer steer by the move_ai in
// their walker: they head for a tree, hide on its centre and later set out for another. Where one
// test loops over several cases, the clock, field or seed has to be put back between them, or a
// case would start from its predecessor's state.
class Prey : public CreatureTest {};

TEST_F(Prey, ConstantsPerSpecies) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Animal>()> make;  // at (1000, 1000)
        float radius, speed;
        int32_t kind, score;
    };
    const Case cases[] = {
        {"chicken", [] { return std::make_unique<Chiken>(1000.0f, 1000.0f); }, 20, 1.3f, 1, 400},
        {"rabbit", [] { return std::make_unique<Rabbit>(1000.0f, 1000.0f); }, 20, 2.0f, 2, 600},
        {"mouse", [] { return std::make_unique<Mouse>(1000.0f, 1000.0f); }, 10, 2.3f, 3, 700},
        {"deer", [] { return std::make_unique<Deer>(1000.0f, 1000.0f); }, 50, 2.5f, 4, 1000},
    };
    AddTree(1000.0f, 3000.0f);  // straight below: the first step of every walker goes down
    AddTree(1000.0f, 3000.0f);
    // Searches for the first seed whose opening draw is 0 rather than fixing a number, so the
    // cases still start downward if the generator's sequence changes.
    uint32_t down_seed = 1;
    while (KitRandom(down_seed).UpTo(3) != 0) ++down_seed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(down_seed);  // the chicken's first draw is 0: it turns down
        auto animal = c.make();
        EXPECT_EQ(animal->radius, c.radius);
        EXPECT_EQ(animal->footprint_kind, c.kind);
        EXPECT_EQ(animal->Score(), c.score);
        EXPECT_FALSE(animal->enemy);
        EXPECT_EQ(animal->direction, 2);
        EXPECT_TRUE(animal->trail.empty());
        // Two frames: the walkers stand still in their first, then each has gone down one step.
        animal->Update();
        g_now += 16;
        animal->Update();
        // The chicken moves in both frames and ends at 1000 + 2 * 1.3 = 1002.6, while the rabbit,
        // still in the first, ends at 1002.
        const float steps = c.kind == 1 ? 2.0f : 1.0f;
        EXPECT_EQ(animal->x, 1000.0f);
        EXPECT_FLOAT_EQ(animal->y, 1000.0f + steps * c.speed);
        g_now -= 16;
    }
}

TEST_F(Prey, TheChickenTurnsInItsFirstFrameByTheDrawAndThenEverySixSeconds) {
    std::set<int32_t> draws_seen;
    // Runs at least eight seeds, and goes on until all four possible draws have come up, so that
    // each direction is tested.
    for (uint32_t seed = 1; draws_seen.size() < 4 || seed <= 8; ++seed) {
        SeedRandom(seed);
        KitRandom mirror(seed);
        const int32_t r = mirror.UpTo(3);
        draws_seen.insert(r);
        Chiken chicken(1000.0f, 1000.0f);
        chicken.Update();
        const int32_t facing = TurnFor(r);
        EXPECT_EQ(chicken.direction, facing) << "seed " << seed << " drew " << r;
        EXPECT_EQ(chicken.next_turn_time, g_now + 6000);
        EXPECT_FLOAT_EQ(chicken.x, 1000.0f + DirectionX(facing) * 1.3f);
        EXPECT_FLOAT_EQ(chicken.y, 1000.0f + DirectionY(facing) * 1.3f);
        ASSERT_EQ(chicken.trail.size(), 1u);
        EXPECT_EQ(chicken.trail.back().direction, facing);

        const int32_t first = g_now;
        g_now = first + 6000;  // not yet past: no draw
        chicken.Update();
        ExpectSameDraws(mirror);
        EXPECT_EQ(chicken.direction, facing);
        g_now = first + 6001;
        // Reseeding both generators lets mirror predict this draw as well. The turn comes one ms
        // past the limit, and the next is counted from the frame that turned: 6001 + 6000 = 12001
        // after first.
        SeedRandom(seed);
        mirror.Seed(seed);
        chicken.Update();
        EXPECT_EQ(chicken.direction, TurnFor(mirror.UpTo(3)));
        EXPECT_EQ(chicken.next_turn_time, first + 12001);
        ExpectSameDraws(mirror);
        g_now = first;
    }
}

TEST_F(Prey, TheChickenWalksThroughATreeLayingPrintsInsideItAndIgnoresThePlayer) {
    AddTree(1030.0f, 1000.0f);
    AddTree(1030.0f, 1000.0f);
    g_player.x = 1100.0f;  // right in its way
    g_player.y = 1000.0f;
    Chiken chicken(1000.0f, 1000.0f);
    chicken.speed = 2.0f;
    chicken.direction = 3;
    chicken.next_turn_time = 1 << 30;
    int inside = 0;
    for (int i = 1; i <= 60; ++i) {
        // 400 ms exceeds the chicken's print spacing of 375, so each step lays a print and
        // trail.back() is the one just laid.
        g_now += 400;
        chicken.Update();
        EXPECT_EQ(chicken.x, 1000.0f + 2.0f * static_cast<float>(i));
        if (std::fabs(chicken.trail.back().x - 1030.0f) <= 25.0f) ++inside;
    }
    EXPECT_EQ(chicken.y, 1000.0f);
    EXPECT_EQ(inside, 25);  // 1006 .. 1054
}

// A deer (50) touches a tree (25) from 75 away, where a rabbit (20) walks on.
TEST_F(Prey, ADeerEntersATreeFromSeventyFiveAway) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Animal>()> make;
        float speed, reach;
        bool enters;
    };
    const Case cases[] = {
        {"deer at 75", [] { return std::make_unique<Deer>(1100.0f, 1000.0f); }, 2.5f, 75, true},
        {"deer at 75.5", [] { return std::make_unique<Deer>(1100.0f, 1000.0f); }, 2.5f, 75.5f,
         false},
        {"mouse at 35", [] { return std::make_unique<Mouse>(1100.0f, 1000.0f); }, 2.3f, 35, true},
        {"rabbit at 75", [] { return std::make_unique<Rabbit>(1100.0f, 1000.0f); }, 2.0f, 75,
         false},
    };
    for (const auto& c : cases) {
        g_objects.clear();
        AddTree(9000.0f, 1000.0f);  // the target
        // Touching is judged after the step, so the reach is measured from here. The deer steps to
        // 1102.5 with the tree at 1177.5, exactly 50 + 25 away, and is put on its centre; at 75.5
        // it stays at 1102.5.
        const float step_end = 1100.0f + c.speed;
        AddTree(step_end + c.reach, 1000.0f);
        auto animal = c.make();
        auto start = [](auto& prey) {
            prey.walker.move_ai.mode = Mode::move;
            prey.walker.move_ai.target_x = 9000.0f;
            prey.walker.move_ai.target_y = 1000.0f;
        };
        // The casts are needed because walker is reached through the concrete classes; one of the
        // three matches and sets the animal walking without its first still frame.
        if (auto* d = dynamic_cast<Deer*>(animal.get())) start(*d);
        if (auto* m = dynamic_cast<Mouse*>(animal.get())) start(*m);
        if (auto* r = dynamic_cast<Rabbit*>(animal.get())) start(*r);
        animal->Update();
        EXPECT_EQ(animal->x, c.enters ? step_end + c.reach : step_end) << c.name;
    }
}

// Three trees, the player far away: the rabbit walks from tree to tree, never twice in a row to
// the same, and each hiding shows as a pile of prints on the tree's centre.
TEST_F(Prey, ARabbitWalksFromFeatureToFeatureAndPilesPrintsWhereItHides) {
    AddTree(1000.0f, 1000.0f);
    AddTree(1400.0f, 1000.0f);
    AddTree(1400.0f, 1300.0f);
    SeedRandom(7);
    Rabbit rabbit(1200.0f, 1150.0f);
    const HideMoveAI& ai = rabbit.walker.move_ai;
    std::vector<std::pair<float, float>> hidings;
    int piles_checked = 0;
    const int32_t start = g_now;
    for (int frame = 0; frame < 60 * 170; ++frame) {
        // Computed from the frame number, so rounding does not add up: 720 frames are exactly
        // 12000 ms, which the equality tests on hide_until below depend on.
        g_now = start + frame * 1000 / 60;
        rabbit.Update();
        if (ai.mode == Mode::hide && ai.hide_until == g_now + 50000) {
            // A hiding lasts 50000 ms, so the full time is left only in the frame that begins it,
            // and each hiding is recorded once.
            hidings.emplace_back(ai.hide_x, ai.hide_y);
            EXPECT_EQ(rabbit.x, ai.hide_x);
            EXPECT_EQ(rabbit.y, ai.hide_y);
        }
        // Twelve seconds into a hiding every print of the trail lies on the centre.
        if (ai.mode == Mode::hide && ai.hide_until == g_now + 38000) {
            ++piles_checked;
            EXPECT_EQ(PrintsAt(rabbit.trail, ai.hide_x, ai.hide_y),
                      static_cast<int>(rabbit.trail.size()));
            // Prints live 10 seconds, so those of the walk are gone by now. At 60 frames a second
            // one is laid every 23 frames, about 383 ms, which keeps some 26 alive.
            EXPECT_GE(rabbit.trail.size(), 25u);
        }
        ASSERT_LT(std::fabs(rabbit.x - 1200.0f), 300.0f) << "it stays among its trees";
    }
    ASSERT_GE(hidings.size(), 3u);
    EXPECT_GE(piles_checked, 3);
    for (size_t i = 1; i < hidings.size(); ++i) EXPECT_NE(hidings[i], hidings[i - 1]) << i;
}

}  // namespace
