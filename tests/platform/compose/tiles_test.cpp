// SPDX-License-Identifier: MIT
// The tiles drawn on come back as the rectangles to copy again: every marked pixel inside one,
// and nothing far from a mark.
#include "platform/compose/tiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using compose::Rect;

// Marked areas are rounded out to a grid of tiles and read back as rectangles, which Runs gathers
// in the order ForEach gives them. Reset sets the canvas size and clears the marks, so it comes
// before any Mark. Neighbouring tiles in a band join into one run, but runs in different bands
// stay apart, unless so much is marked that the whole clip is returned as one rectangle.
std::vector<Rect> Runs(const compose::Tiles& t, const Rect& clip) {
    std::vector<Rect> out;
    t.ForEach(clip, [&](const Rect& r) { out.push_back(r); });
    return out;
}

TEST(Tiles, MarksComeBackAsRunsOfTiles) {
    struct Case {
        const char* what;
        int w, h;
        // Right and bottom edges are exclusive, so {20, 20, 21, 21} is a single pixel.
        std::vector<Rect> marks;
        std::vector<Rect> runs;
    };
    // Tiles are 16 pixels square up to 1024 across; at 1600 they widen to 1600 / 64 = 25, so the
    // last starts at 63 * 25 = 1575. Runs come top band first whatever the order of the marks, and
    // are cut at the canvas, as in 496 to 500.
    const Case cases[] = {
        {"nothing marked", 500, 500, {}, {}},
        {"one pixel", 500, 500, {{20, 20, 21, 21}}, {{16, 16, 32, 32}}},
        {"across two bands and tiles",
         500,
         500,
         {{30, 10, 34, 20}},
         {{16, 0, 48, 16}, {16, 16, 48, 32}}},
        {"two runs in one band",
         500,
         500,
         {{0, 0, 5, 5}, {100, 0, 120, 5}},
         {{0, 0, 16, 16}, {96, 0, 128, 16}}},
        {"cut at the canvas's edges",
         500,
         500,
         {{490, 495, 600, 600}, {-9, -9, 2, 2}},
         {{0, 0, 16, 16}, {480, 480, 500, 496}, {480, 496, 500, 500}}},
        {"the last of 64 tiles across", 1024, 20, {{1020, 0, 1024, 1}}, {{1008, 0, 1024, 16}}},
        {"a canvas wider than 64 tiles has wider ones",
         1600,
         16,
         {{1599, 0, 1600, 1}},
         {{1575, 0, 1600, 16}}},
        {"wholly outside", 500, 500, {{600, 0, 700, 10}, {0, -20, 10, 0}}, {}},
    };
    for (const Case& c : cases) {
        compose::Tiles t;
        t.Reset(c.w, c.h);
        for (const Rect& m : c.marks) t.Mark(m);
        EXPECT_EQ(Runs(t, {0, 0, c.w, c.h}), c.runs) << c.what;
    }
}

TEST(Tiles, UnknownOrMostlyMarkedIsOneRectangle) {
    compose::Tiles t;
    t.Reset(500, 500);
    t.MarkAll();
    EXPECT_EQ(Runs(t, {0, 0, 500, 500}), (std::vector<Rect>{{0, 0, 500, 500}}));
    t.Reset(500, 500);
    t.Mark({0, 0, 500, 380});  // 24 of 32 bands
    // 380 rows touch 24 bands of 16. Tile by tile, this clip would give 19 runs, one for each band
    // from 0 to 18; instead the clip itself comes back, not widened to tile edges.
    EXPECT_EQ(Runs(t, {10, 10, 300, 300}), (std::vector<Rect>{{10, 10, 300, 300}}));
    t.Reset(500, 500);
    EXPECT_TRUE(Runs(t, {0, 0, 500, 500}).empty()) << "a reset forgets";
}

TEST(Tiles, ASpriteMarksOnlyAroundItsInk) {
    // 40 x 40, clear but for a 4 x 4 square at (30, 30).
    std::vector<uint32_t> px(40 * 40, 0);
    for (int y = 30; y < 34; ++y)
        for (int x = 30; x < 34; ++x) px[y * 40 + x] = 0x80FFFFFFu;
    const compose::Sprite s = compose::MakeSprite(px.data(), 40, 0, 0, 40, 40);
    compose::Tiles t;
    t.Reset(500, 500);
    t.Mark(s, 100, 100);
    // Placed at (100, 100), the ink covers 130 to 133 and falls in the tile from 128 to 144.
    // Marking the sprite's full 40 x 40 box would have started at 96.
    EXPECT_EQ(Runs(t, {0, 0, 500, 500}), (std::vector<Rect>{{128, 128, 144, 144}}));
}

}  // namespace
