// SPDX-License-Identifier: MIT
#include "game/mapobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/state.h"
#include "support/headless_fixture.h"

namespace {

class MapRules : public HeadlessTest {};

struct RuleCase {
    const char* name;
    float x, y;  // the mover's candidate point
    float r;     // the mover's radius
    bool blocked;
};

// A tree (25) at (100, 100): reach with a radius-15 mover is exactly 40.
TEST_F(MapRules, BlockingCountsTouchingAndNothingBeyond) {
    g_objects.push_back(std::make_unique<MapTree>(100.0f, 100.0f));
    const RuleCase cases[] = {
        {"exactly the summed radii, horizontally", 140.0f, 100.0f, 15.0f, true},
        {"exactly the summed radii, vertically", 100.0f, 60.0f, 15.0f, true},
        {"3-4-5 triangle at 40", 124.0f, 132.0f, 15.0f, true},
        {"a hair beyond", 140.001f, 100.0f, 15.0f, false},
        {"centre", 100.0f, 100.0f, 15.0f, true},
        {"deer reach is 75", 175.0f, 100.0f, 50.0f, true},
        {"deer a pixel out", 176.0f, 100.0f, 50.0f, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBlocked(c.x, c.y, c.r), c.blocked) << c.name;
}

TEST_F(MapRules, PipeRadiusSumIsFormedInDouble) {
    // 32.5 + 15 = 47.5 exactly; the squared distance 47.5^2 = 2256.25 is exact in float too.
    g_objects.push_back(std::make_unique<Pipe>(0.0f, 0.0f));
    EXPECT_TRUE(IsBlocked(47.5f, 0.0f, 15.0f));
    EXPECT_FALSE(IsBlocked(47.51f, 0.0f, 15.0f));
}

TEST_F(MapRules, FirstBlockerInListOrderDecides) {
    g_objects.push_back(std::make_unique<Stone>(0.0f, 0.0f));
    g_objects.push_back(std::make_unique<MapTree>(10.0f, 0.0f));
    EXPECT_EQ(FindBlocker(5.0f, 0.0f, 1.0f), g_objects[0].get());
    EXPECT_EQ(FindBlocker(30.0f, 0.0f, 1.0f), g_objects[1].get());
    EXPECT_EQ(FindBlocker(400.0f, 0.0f, 1.0f), nullptr);
}

TEST_F(MapRules, SoilIncludesTheRimAndNeverBlocks) {
    g_unsnows.push_back(std::make_unique<Unsnow>(100.0f, 1000.0f, 1000.0f));
    const RuleCase cases[] = {
        {"centre", 1000.0f, 1000.0f, 0, true},
        {"on the rim", 1100.0f, 1000.0f, 0, true},
        {"rim, 6-8-10", 1060.0f, 1080.0f, 0, true},
        {"just outside", 1100.01f, 1000.0f, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOnSoil(c.x, c.y), c.blocked) << c.name;
    EXPECT_FALSE(IsBlocked(1000.0f, 1000.0f, 15.0f));
}

TEST_F(MapRules, NoPatchesMeansNoSoilAnywhere) {
    EXPECT_FALSE(IsOnSoil(0.0f, 0.0f));
}

TEST_F(MapRules, FeaturesDrawAtTheirAnchorsAndPatchesStretch) {
    g_camera_x = 10;
    g_camera_y = -20;
    MapTree(100.9f, 200.9f).Draw();
    Stone(100.0f, 200.0f).Draw();
    Pipe(100.0f, 200.0f).Draw();
    Unsnow(10.0f, 100.5f, 200.0f).Draw();
    const auto images = Calls("DrawImage");
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].args, "45 35 -1 1");  // 100 + 10 - 65, 200 - 20 - 145 (truncated)
    EXPECT_EQ(images[1].args, "76 109 -1 1");
    EXPECT_EQ(images[2].args, "18 68 -1 1");
    const auto stretched = Calls("DrawImageStretched");
    ASSERT_EQ(stretched.size(), 1u);
    EXPECT_EQ(stretched[0].args, "100.5 170 120.5 190 -1 1");  // 20 x 20 around the centre
}

TEST_F(MapRules, SnowLumpsAreOneSizeOnEveryPatchAndStayOnTheSoil) {
    // The patch picture is stretched 20-620 px; its lumps of snow are drawn unscaled, so a
    // lump is the same size on every patch, and more lie on a larger one.
    const struct {
        float radius;
        int lumps;
    } cases[] = {{10, 0}, {39, 0}, {40, 1}, {75, 1}, {160, 4}, {310, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const SnowClumps clumps = SnowClumpsOn(c.radius, 1234.5f, 987.0f);
        EXPECT_EQ(clumps.count, c.lumps);
        for (int i = 0; i < clumps.count; ++i) {
            const SnowClump& k = clumps.at[size_t(i)];
            // A lump reaches 15 px from its centre; the melt line is never nearer than 0.7 r.
            EXPECT_LE(std::hypot(k.dx, k.dy) + 15.0f, 0.7f * c.radius);
            EXPECT_TRUE(k.cell >= 0 && k.cell < 4);
        }
        ClearTrace();
        Unsnow(c.radius, 1234.5f, 987.0f).Draw();
        EXPECT_EQ(Calls("DrawImageStretched").size(), 1u);
        EXPECT_EQ(Calls("DrawImage").size(), size_t(c.lumps));
    }
    // The same patch always has the same lumps; another place, other lumps.
    const SnowClumps a = SnowClumpsOn(200, 500, 600), b = SnowClumpsOn(200, 500, 600);
    const SnowClumps elsewhere = SnowClumpsOn(200, 900, 600);
    ASSERT_EQ(a.count, 5);
    for (int i = 0; i < a.count; ++i) {
        EXPECT_EQ(a.at[size_t(i)].dx, b.at[size_t(i)].dx);
        EXPECT_EQ(a.at[size_t(i)].dy, b.at[size_t(i)].dy);
    }
    EXPECT_NE(a.at[0].dx, elsewhere.at[0].dx);
}

}  // namespace
