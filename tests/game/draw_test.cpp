// SPDX-License-Identifier: MIT
#include "game/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/assets.h"
#include "creatures/rabbit.h"
#include "game/state.h"
#include "support/headless_fixture.h"

namespace {

// Sets up a small known world, draws it through the game's drawing functions on the headless kit,
// and compares the recorded calls with the expected ones. The fixture puts the player at the
// centre of the field with the camera to match, and empties the trace. Each test then adds to the
// shared globals or changes them, draws, and looks calls up by their text, their position in the
// trace or the state stored with them. A test that draws repeatedly must clear the trace before
// each round, because lookups return the earliest match.
class PlayFieldDrawing : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        g_player.x = 2000.0f;
        g_player.y = 2000.0f;
        // The camera is an offset added to world positions: 2000 + (225 - 2000) puts the player at
        // 225, 225 in the offscreen picture.
        g_camera_x = 225 - 2000;
        g_camera_y = 225 - 2000;
        g_end_time = 120000;
        // Loading comes before this, so nothing it may have traced can be taken for a call made by
        // the drawing.
        ClearTrace();
    }

    // Index of the first traced call whose line contains `text`, or -1.
    static int Find(const std::string& text, int from = 0) {
        const auto lines = TraceLines();
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<size_t>(i)].find(text) != std::string::npos) return i;
        return -1;
    }
};

TEST_F(PlayFieldDrawing, LayersComeInOrderWithFeaturesSplitByTheirFoot) {
    // Foot above the player's y: behind. Foot exactly at the player's y: in front.
    g_objects.push_back(std::make_unique<MapTree>(2100.0f, 2024.9f));  // 1999.9: behind
    g_objects.push_back(std::make_unique<Stone>(2100.0f, 2016.0f));    // 2000: in front
    g_unsnows.push_back(std::make_unique<Unsnow>(50.0f, 2000.0f, 2100.0f));
    auto rabbit = std::make_unique<Rabbit>(1990.0f, 1990.0f);
    rabbit->trail.push_back({10000, 1990.0f, 1990.0f, 2, 2});
    g_animals.push_back(std::move(rabbit));
    g_footprints.push_back({10000, 1995.0f, 1995.0f, 0, 4});
    g_player.trail.push_back({10000, 2000.0f, 2000.0f, 2, 0});

    DrawGame();

    const int target = Find("SetDrawTarget offscreen500x500");
    const int back = Find("image/gameback.png");
    const int rabbit_print = Find("image/footprint/rabbit.png");
    const int field_print = Find("image/footprint/deer.png");
    const int player_print = Find("image/footprint/player.png");
    const int soil = Find("image/unsnow.png");
    const int tree = Find("image/object/tree.png");
    const int player = Find("image/player.png");
    const int stone = Find("image/object/stone.png");
    const int map = Find("image/map.png");
    const int marker = Find("DrawCircle");
    // The search starts at the switch to the offscreen picture, so an earlier selection of the
    // back buffer cannot match.
    const int to_back = Find("SetDrawTarget back", target);
    const int copy = Find("DrawImage 30 70 offscreen500x500 0");
    const int frame = Find("image/UI/UI.png");
    const std::vector<int> order = {target, back,    rabbit_print, field_print, player_print,
                                    soil,   tree,    player,       stone,       map,
                                    marker, to_back, copy,         frame};
    // A call that was not found is -1, which could still pass the sorted check as the first entry
    // and would be a wild index below.
    for (int i : order) ASSERT_GE(i, 0);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(TraceLines()[static_cast<size_t>(back)].find("DrawImage 0 0 image/gameback.png 0"),
              0u);
    // The player's point is at 225, 225, so the picture's corner lies 55 to the left of it and 75
    // above.
    EXPECT_NE(
        TraceLines()[static_cast<size_t>(player)].find("DrawImage 170 150 image/player.png#2 1"),
        std::string::npos);
    // Each feature exactly once.
    EXPECT_EQ(Find("image/object/tree.png", tree + 1), -1);
    EXPECT_EQ(Find("image/object/stone.png", stone + 1), -1);
}

TEST_F(PlayFieldDrawing, EndsOnTheBackBufferWithBlendingOffAndFullBrightness) {
    g_stunned = true;
    g_now = 5000;
    // With 600 ms of stun left the play field is dimmed, so full brightness on the last call shows
    // that it was put back.
    g_stun_end = 5600;
    DrawGame();
    const auto& last = TracedCalls().back();
    EXPECT_EQ(last.target, "back");
    EXPECT_EQ(last.blend, 0);
    EXPECT_EQ(last.bright_r, 255);
}

struct StunCase {
    int32_t left_ms;
    int expected;
};

// The expected values follow left_ms * 256 / 1000: 500 gives 128, and 1 gives 0.256, cut to 0.
TEST_F(PlayFieldDrawing, StunDimsOnlyThePlayField) {
    // 256 in the contact frame, clamped to 255 by the kit; then a linear fall to black.
    for (const StunCase c : {StunCase{1000, 255}, {500, 128}, {1, 0}, {0, 0}}) {
        ClearTrace();
        g_stunned = true;
        g_now = 3000;
        g_stun_end = g_now + c.left_ms;
        DrawGame();
        const int copy = Find("DrawImage 30 70 offscreen500x500 0");
        const int frame = Find("image/UI/UI.png");
        ASSERT_GE(copy, 0);
        // Find counts in TraceLines, so its result fits here only while both lists hold one entry
        // per call in the same order.
        const auto& calls = TracedCalls();
        EXPECT_EQ(calls[static_cast<size_t>(copy)].bright_r, c.expected) << c.left_ms;
        // The dimming already applies to the background inside the offscreen picture, not just to
        // the copy; the frame drawn afterwards is back at 255. Each of the three checks reads a
        // different colour channel.
        EXPECT_EQ(calls[static_cast<size_t>(Find("image/gameback.png"))].bright_g, c.expected);
        EXPECT_EQ(calls[static_cast<size_t>(frame)].bright_b, 255);
    }
}

TEST_F(PlayFieldDrawing, HudTextsWithFormatsColoursAndFonts) {
    g_now = 1000;
    // The 999 ms left over tell rounding down from rounding up, which would show 01:16.
    g_end_time = g_now + 75999;  // 75 s left: 01:15
    g_score = -800;
    g_catch_counts = {0, 1, 12, 3, 4, 0, 0};
    DrawGame();
    const auto texts = Calls("DrawText");
    // The time, the score and the counts at indices 1 to 4; the zero entries add no text here.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].args, "55 25 d7dc4e font50/2 \"01:15\"");
    EXPECT_EQ(texts[1].args, "600 525 e7ca4b font50/2 \"-0800\"");
    EXPECT_EQ(texts[2].args, "650 110 000000 font25/3 \"x1\"");
    EXPECT_EQ(texts[3].args, "740 110 000000 font25/3 \"x12\"");
    EXPECT_EQ(texts[4].args, "650 210 000000 font25/3 \"x3\"");
    EXPECT_EQ(texts[5].args, "740 210 000000 font25/3 \"x4\"");
}

TEST_F(PlayFieldDrawing, TimerShowsZeroAtAndPastTheEnd) {
    // The time left is 0, -1 and -5000 ms; the last would show a negative number of seconds if it
    // were not held at zero.
    for (int32_t over : {0, 1, 5000}) {
        ClearTrace();
        g_now = 200000;
        g_end_time = g_now - over;
        DrawGame();
        EXPECT_NE(Calls("DrawText")[0].args.find("\"00:00\""), std::string::npos) << over;
    }
}

struct MarkerCase {
    float x, y;
    const char* expected;  // the traced call
};

// The map is 100 pixels square with its corner at 390, 10, one pixel for 40 world units: 3999 / 40
// is cut to 99, giving 489, 109. A position that lands on 0 or 100 or beyond gets an arrow at the
// middle of that side. The axis further from the centre picks the side: 8000, -40 is 150 pixels
// off across and 51 off upwards, so it points right.
TEST_F(PlayFieldDrawing, MiniMapMarkerOrEdgeArrow) {
    const MarkerCase cases[] = {
        {40, 40, "DrawCircle 391 11 3 ff0000 1 1"},
        {2000, 2000, "DrawCircle 440 60 3 ff0000 1 1"},
        {3999, 3999, "DrawCircle 489 109 3 ff0000 1 1"},
        {20, 2000, "DrawTriangle 390 60 410 40 410 80 ff0000 1"},     // left
        {4000, 2000, "DrawTriangle 490 60 470 40 470 80 ff0000 1"},   // right
        {2000, 20, "DrawTriangle 440 10 420 30 460 30 ff0000 1"},     // up
        {2000, 4000, "DrawTriangle 440 110 420 90 460 90 ff0000 1"},  // down
        {4000, 4000, "DrawTriangle 440 110 420 90 460 90 ff0000 1"},  // tie: vertical
        {-400, -400, "DrawTriangle 440 10 420 30 460 30 ff0000 1"},   // tie, up
        {-800, 2000, "DrawTriangle 390 60 410 40 410 80 ff0000 1"},
        {8000, -40, "DrawTriangle 490 60 470 40 470 80 ff0000 1"},
    };
    for (const auto& c : cases) {
        ClearTrace();
        DrawMapMarker(c.x, c.y);
        // Exactly one call, so a marker is never a dot and an arrow together.
        ASSERT_EQ(TracedCalls().size(), 1u);
        const std::string line = TracedCalls()[0].name + " " + TracedCalls()[0].args;
        EXPECT_EQ(line, c.expected) << c.x << "," << c.y;
    }
}

}  // namespace

// A trail is left out only when the box around all its 50 x 50 prints misses the 500 x 500 view
// (the camera puts world 1775 at the view's left and top edges); the blending is still ended.
TEST_F(PlayFieldDrawing, ATrailIsLeftOutOnlyWhenItsBoxMissesTheView) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;  // the oldest and the newest print
        bool drawn;
    };
    // The view spans world 1775 to 2275 and a print reaches 25 around its point. At y 2299 its top
    // is 2274, the last visible row; at 2300 it is 2275, already outside.
    const Case cases[] = {
        {"one pixel column at the left edge", 1751.0f, 2000.0f, 1700.0f, 2000.0f, true},
        {"just left of the view", 1750.9f, 2000.0f, 1600.0f, 2000.0f, false},
        {"one pixel row at the bottom edge", 2000.0f, 2299.0f, 2000.0f, 2400.0f, true},
        {"just below the view", 2000.0f, 2300.0f, 2000.0f, 2400.0f, false},
        {"both ends out, the box across the view", 1000.0f, 2000.0f, 3000.0f, 2000.0f, true},
        {"far off in the corner", 4000.0f, 4000.0f, 3900.0f, 3950.0f, false},
    };
    for (const auto& c : cases) {
        // Without this the rabbits of earlier rounds would add their prints to the count.
        g_animals.clear();
        auto rabbit = std::make_unique<Rabbit>(c.x1, c.y1);
        rabbit->trail.push_back({10000, c.x0, c.y0, 1, 2});
        rabbit->trail.push_back({10100, c.x1, c.y1, 1, 2});
        g_animals.push_back(std::move(rabbit));
        ClearTrace();
        DrawPlayField();
        const auto lines = TraceLines();
        const auto prints = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("footprint/rabbit.png#") != std::string::npos;
        });
        // A trail is drawn whole or not at all: in the case with both ends out, neither print
        // touches the view, yet both are drawn because the box between them crosses it.
        EXPECT_EQ(prints, c.drawn ? 2 : 0) << c.name;
        // The rabbit's trail, the field's, the player's trail and the one after it.
        EXPECT_EQ(Count("SetBlend", "none 255"), 4) << c.name;
    }
}
