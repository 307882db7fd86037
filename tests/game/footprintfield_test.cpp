// SPDX-License-Identifier: MIT
#include "game/footprintfield.h"

#include <gtest/gtest.h>

#include "app/assets.h"
#include "game/state.h"
#include "support/headless_fixture.h"

namespace {

// Checks the loose footprints on the map: how a trail joins g_footprints, when a print is dropped
// and how it fades when drawn. The tests set g_footprints, g_now and the camera by hand, call the
// function under test, then look at the list or at the traced kit calls. SetUp clears the trace
// after LoadAssets, so the calls made while loading do not mix with the drawing.
class FootprintField : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        ClearTrace();
    }
};

TEST_F(FootprintField, AppendKeepsTrailOrderAfterEarlierCatches) {
    g_footprints = {{500, 1, 1, 0, 1}};
    std::deque<Footprint> trail = {{300, 2, 2, 1, 2}, {400, 3, 3, 2, 2}};
    AppendTrail(trail);
    AppendTrail({});  // a trail that had fully expired brings nothing
    ASSERT_EQ(g_footprints.size(), 3u);
    EXPECT_EQ(g_footprints[0].expiry, 500);
    EXPECT_EQ(g_footprints[1].expiry, 300);
    EXPECT_EQ(g_footprints[2].expiry, 400);
    EXPECT_EQ(g_footprints[2].direction, 2);
    // The prints are copied; the caller's trail keeps both of its own.
    EXPECT_EQ(trail.size(), 2u);
}

TEST_F(FootprintField, ExpiryIsStableKeepsEqualAndKeepsCapacity) {
    // Not sorted: a later catch may bring older prints.
    g_footprints = {{900, 0, 0, 0, 1},
                    {100, 1, 0, 0, 1},
                    {500, 2, 0, 0, 2},
                    {499, 3, 0, 0, 3},
                    {700, 4, 0, 0, 4}};
    const auto capacity = g_footprints.capacity();
    g_now = 500;
    // A print goes once its expiry is below g_now. At 500 that removes 100 and 499 from between
    // younger prints, and at 501 the print expiring at 500 follows.
    ExpireFootprints();
    ASSERT_EQ(g_footprints.size(), 3u);
    EXPECT_EQ(g_footprints[0].x, 0.0f);
    EXPECT_EQ(g_footprints[1].x, 2.0f);  // expiry == now stays this frame
    EXPECT_EQ(g_footprints[2].x, 4.0f);
    EXPECT_EQ(g_footprints.capacity(), capacity);
    g_now = 501;
    ExpireFootprints();
    EXPECT_EQ(g_footprints.size(), 2u);
}

TEST_F(FootprintField, FadesOverTheLastFiveSecondsByKind) {
    g_now = 10000;
    g_camera_x = 5;
    g_camera_y = 7;
    g_footprints = {{g_now + 9000, 100.7f, 200.2f, 3, 2},  // opaque
                    {g_now + 5000, 0, 0, 0, 3},            // still opaque
                    {g_now + 2500, 0, 0, 1, 4},            // half
                    {g_now, 0, 0, 2, 1},                   // invisible, still there
                    {g_now - 300, -10.9f, 0, 0, 6}};       // past expiry during a stun
    DrawFootprintField();
    const auto draws = Calls("DrawImage");
    ASSERT_EQ(draws.size(), 5u);
    // The time left is scaled to 255 over 5000, so 2500 gives 127.5, cut to 127. The last print's
    // -300 gives -15.3: opacity 0 in the draw, -15 in the SetBlend call.
    const int expected_opacity[] = {255, 255, 127, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(draws[i].blend, 1);
        EXPECT_EQ(draws[i].opacity, expected_opacity[i]) << i;
    }
    // Coordinates truncate first, then the camera is added and half the 50 px cell taken off: 100
    // + 5 - 25 = 80 and 200 + 7 - 25 = 182.
    EXPECT_EQ(draws[0].args, "80 182 image/footprint/rabbit.png#3 1");
    EXPECT_EQ(draws[1].args, "-20 -18 image/footprint/mouse.png#0 1");
    EXPECT_EQ(draws[2].args, "-20 -18 image/footprint/deer.png#1 1");
    EXPECT_EQ(draws[3].args, "-20 -18 image/footprint/chicken.png#2 1");
    EXPECT_EQ(draws[4].args, "-30 -18 image/footprint/wolf.png#0 1");  // -10.9 truncates to -10
    // The raw, unclamped value reaches the kit.
    const auto blends = Calls("SetBlend");
    EXPECT_EQ(blends.back().args, "alpha -15");
}

}  // namespace
