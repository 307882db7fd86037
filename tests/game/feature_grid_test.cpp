// SPDX-License-Identifier: MIT
#include "game/feature_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "game/mapobject.h"
#include "game/state.h"
#include "game/world.h"
#include "support/headless_fixture.h"

namespace {

class FeatureGridTest : public HeadlessTest {
protected:
    void TearDown() override {
        SetFeatureGridEnabled(true);
        HeadlessTest::TearDown();
    }

    // A world `scale` times the game's in area, features and patches, with features stacked on
    // one centre and crowded together, so that the list order decides between blockers.
    static void RandomWorld(int scale, unsigned seed) {
        std::mt19937 random(seed);
        const float side = 3750.0f * std::sqrt(static_cast<float>(scale));
        std::uniform_real_distribution<float> field(250.0f, 250.0f + side);
        std::uniform_int_distribution<int> kind(0, 2), patch(10, 310);
        g_objects.clear();
        g_unsnows.clear();
        for (int i = 0; i < 40 * scale; ++i) {
            const float x = field(random), y = field(random);
            for (int k = 0; k <= i % 3; ++k) {  // one, two or three on nearly the same spot
                const float dx = static_cast<float>(k) * 7.0f * static_cast<float>(i % 2);
                switch (kind(random)) {
                    case 0:
                        g_objects.push_back(std::make_unique<MapTree>(x + dx, y));
                        break;
                    case 1:
                        g_objects.push_back(std::make_unique<Stone>(x + dx, y));
                        break;
                    default:
                        g_objects.push_back(std::make_unique<Pipe>(x + dx, y));
                }
            }
        }
        for (int i = 0; i < 10 * scale; ++i)
            g_unsnows.push_back(std::make_unique<Unsnow>(static_cast<float>(patch(random)),
                                                         field(random), field(random)));
        BuildFeatureGrid();
    }

    // Points to ask about: anywhere in and around the field, far away, and exactly on the rims
    // of the blocking circles and patches (where float rounding decides).
    static std::vector<Position> Probes(int scale, int count, float r) {
        std::mt19937 random(static_cast<unsigned>(scale) * 3u);
        const float side = 3750.0f * std::sqrt(static_cast<float>(scale)) + 1000.0f;
        std::uniform_real_distribution<float> around(-500.0f, side);
        std::vector<Position> points;
        for (int i = 0; i < count; ++i) points.push_back({around(random), around(random)});
        for (const auto& f : g_objects) {
            const float reach = f->radius + r;
            points.push_back({f->x + reach, f->y});
            points.push_back({f->x, f->y - reach});
            points.push_back({f->x + reach * 0.6f, f->y + reach * 0.8f});
            points.push_back({std::nextafter(f->x - reach, -1e9f), f->y});
            // Just outside, where the map of clear ground decides alone.
            for (const float out : {0.5f, 2.5f, 9.0f, 17.0f})
                points.push_back({f->x - reach * 0.6f - out, f->y + reach * 0.8f + out});
        }
        for (const auto& u : g_unsnows) {
            points.push_back({u->x - u->radius, u->y});
            points.push_back({u->x + u->radius * 0.8f, u->y - u->radius * 0.6f});
            points.push_back({u->x, std::nextafter(u->y + u->radius, 1e9f)});
            for (const float out : {0.5f, 2.5f, 9.0f, 17.0f})
                points.push_back({u->x + u->radius + out, u->y - out});
            // All round the rim, a little inside and outside: where the map of covered ground
            // must give way to the patches themselves.
            for (int a = 0; a < 16; ++a) {
                const float angle = 0.3927f * static_cast<float>(a) + 0.1f;
                for (const float off : {-9.0f, -2.5f, -0.5f, 0.5f, 2.5f})
                    points.push_back({u->x + (u->radius + off) * std::cos(angle),
                                      u->y + (u->radius + off) * std::sin(angle)});
            }
        }
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (Position p : {Position{-1e7f, 2000.0f}, Position{3e9f, 3e9f}, Position{nan, 2000.0f},
                           Position{2000.0f, inf}, Position{-inf, -inf}})
            points.push_back(p);
        return points;
    }

    struct Answers {
        std::vector<const MapObject*> blocker, apart;
        std::vector<bool> soil;
    };
    static Answers Ask(const std::vector<Position>& points, float r) {
        Answers a;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Position p = points[i];
            a.blocker.push_back(FindBlocker(p.x, p.y, r));
            // Leaving some feature: skip whatever stands on its centre.
            const MapObject& home = *g_objects[i % g_objects.size()];
            a.apart.push_back(FindBlockerApartFrom(p.x, p.y, r, home.x, home.y));
            a.soil.push_back(IsOnSoil(p.x, p.y));
        }
        return a;
    }
};

TEST_F(FeatureGridTest, AgreesWithAScanOfTheListsInWorldsOfEverySize) {
    struct World {
        int scale;
        int probes;
        std::vector<float> radii;  // of the movers asked about
    };
    const World worlds[] = {{1, 20000, {0.0f, 10.0f, 15.0f, 20.0f, 50.0f, 200.0f}},
                            {10, 20000, {15.0f, 50.0f}},
                            {100, 3000, {50.0f}}};
    for (const World& w : worlds) {
        RandomWorld(w.scale, 7u + static_cast<unsigned>(w.scale));
        for (const float r : w.radii) {
            const std::vector<Position> points = Probes(w.scale, w.probes, r);
            ASSERT_NE(SolidGrid(), nullptr);
            ASSERT_NE(SoilGrid(), nullptr);
            const Answers grid = Ask(points, r);
            SetFeatureGridEnabled(false);
            ASSERT_EQ(SolidGrid(), nullptr);
            const Answers scan = Ask(points, r);
            SetFeatureGridEnabled(true);

            int blocked = 0, on_soil = 0;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const auto where = ::testing::Message()
                                   << "x" << w.scale << " r " << r << " at (" << points[i].x << ", "
                                   << points[i].y << ")";
                ASSERT_EQ(grid.blocker[i], scan.blocker[i]) << where;
                ASSERT_EQ(grid.apart[i], scan.apart[i]) << where;
                ASSERT_EQ(grid.soil[i], scan.soil[i]) << where;
                blocked += scan.blocker[i] != nullptr;
                on_soil += scan.soil[i];
            }
            // The rim probes make both answers common, so that agreement means something.
            EXPECT_GT(blocked, static_cast<int>(g_objects.size())) << "x" << w.scale;
            EXPECT_GT(on_soil, static_cast<int>(g_unsnows.size())) << "x" << w.scale;
        }
    }
}

TEST_F(FeatureGridTest, TheGameMapIsIndexedWhenItIsGenerated) {
    GenerateWorld();
    EXPECT_NE(SolidGrid(), nullptr);
    EXPECT_NE(SoilGrid(), nullptr);
    ResetGameState();
    EXPECT_EQ(SolidGrid(), nullptr);
}

// A list changed after the build is no longer the one indexed: the rules scan it instead of
// answering from stale cells, until the next build.
TEST_F(FeatureGridTest, AChangedListIsScannedUntilTheNextBuild) {
    RandomWorld(1, 5);
    g_objects.push_back(std::make_unique<MapTree>(-3000.0f, -3000.0f));
    EXPECT_EQ(SolidGrid(), nullptr);
    EXPECT_EQ(FindBlocker(-3000.0f, -3000.0f, 15.0f), g_objects.back().get());
    BuildFeatureGrid();
    EXPECT_NE(SolidGrid(), nullptr);
    EXPECT_EQ(FindBlocker(-3000.0f, -3000.0f, 15.0f), g_objects.back().get());

    const Unsnow former = *g_unsnows[0];
    ASSERT_TRUE(IsOnSoil(former.x, former.y));
    g_unsnows.clear();
    EXPECT_EQ(SoilGrid(), nullptr);
    EXPECT_FALSE(IsOnSoil(former.x, former.y));

    // Emptied and refilled to the same length: other end entries.
    RandomWorld(1, 5);
    const std::size_t n = g_objects.size();
    g_objects.clear();
    for (std::size_t i = 0; i < n; ++i)
        g_objects.push_back(std::make_unique<Stone>(100.0f, 100.0f));
    EXPECT_EQ(SolidGrid(), nullptr);
    EXPECT_EQ(FindBlocker(100.0f, 100.0f, 15.0f), g_objects.front().get());
}

// A mover keeps its last question and answer; another map, or the same lists changed, is asked
// again rather than answered from what the mover kept.
TEST_F(FeatureGridTest, AMoversKeptAnswerHoldsOnlyForTheGridThatGaveIt) {
    RandomWorld(1, 5);
    const Unsnow patch = *g_unsnows[0];
    const float home_x = g_objects[0]->x, home_y = g_objects[0]->y;
    MapMemo soil, blockers;
    ASSERT_TRUE(IsOnSoil(patch.x, patch.y, soil));
    ASSERT_NE(FindBlockerApartFrom(home_x, home_y, 15.0f, -1.0f, -1.0f, blockers), nullptr);
    EXPECT_TRUE(IsOnSoil(patch.x, patch.y, soil));  // kept

    // The same map again, every feature moved far off.
    for (auto& u : g_unsnows) u->x += 1e5f;
    for (auto& f : g_objects) f->x += 1e5f;
    BuildFeatureGrid();
    EXPECT_FALSE(IsOnSoil(patch.x, patch.y, soil));
    EXPECT_EQ(FindBlockerApartFrom(home_x, home_y, 15.0f, -1.0f, -1.0f, blockers), nullptr);

    // A list changed without a build is scanned: nothing kept is taken.
    g_unsnows.push_back(std::make_unique<Unsnow>(patch.radius, patch.x, patch.y));
    EXPECT_TRUE(IsOnSoil(patch.x, patch.y, soil));
}

// A hold keeps the grids' validity for a stretch in which the lists stand still; a build, a
// forgetting or a switch made meanwhile is seen at once, and the end of the hold lets a changed
// list be noticed again.
TEST_F(FeatureGridTest, AHoldGivesWayToWhatChangesTheGrids) {
    RandomWorld(1, 11);
    {
        const HeldFeatureGrids held;
        EXPECT_NE(SolidGrid(), nullptr);
        ForgetFeatureGrid();
        EXPECT_EQ(SolidGrid(), nullptr);
    }
    BuildFeatureGrid();
    {
        const HeldFeatureGrids held;
        SetFeatureGridEnabled(false);
        EXPECT_EQ(SoilGrid(), nullptr);
        SetFeatureGridEnabled(true);
        EXPECT_NE(SoilGrid(), nullptr);
    }
    {
        const HeldFeatureGrids held;
        EXPECT_NE(SoilGrid(), nullptr);
    }
    g_unsnows.pop_back();
    EXPECT_EQ(SoilGrid(), nullptr);
    EXPECT_NE(SolidGrid(), nullptr);
}

// A feature with an endless radius blocks everywhere: no grid can hold it, so the rules scan.
TEST_F(FeatureGridTest, AFeatureWithoutBoundsMakesTheGridStepAside) {
    RandomWorld(1, 9);
    g_objects.push_back(
        std::make_unique<Unsnow>(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    BuildFeatureGrid();
    EXPECT_EQ(SolidGrid(), nullptr);
    EXPECT_EQ(FindBlocker(1e6f, -1e6f, 15.0f), g_objects.back().get());
}

}  // namespace
