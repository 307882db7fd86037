// SPDX-License-Identifier: MIT
// Whole recorded games played twice on the headless kit, once with a shortcut and once without,
// compared call by call: the feature grid changes no kit call at all, the trail culling only
// leaves out footprints that put no pixel into the play field.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "game/draw.h"
#include "game/feature_grid.h"
#include "platform/headless/headless.h"
#include "platform/replay/replay.h"
#include "platform/trace.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

using Keep = std::function<bool(const KitCall&)>;

// FNV-1a over the lines, each ended by a newline: the bytes --trace would write.
void Mix(uint64_t& h, const std::string& line) {
    for (char c : line + "\n") h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
}

// A footprint cell (50 x 50) drawn wholly outside the 500 x 500 play field.
bool UnseenPrint(const KitCall& c) {
    if (c.name != "DrawImage" || c.target != "offscreen500x500" ||
        c.args.find("image/footprint/") == std::string::npos)
        return false;
    int x = 0, y = 0;
    if (std::sscanf(c.args.c_str(), "%d %d", &x, &y) != 2) return false;
    return x + 50 <= 0 || y + 50 <= 0 || x >= kPlayFieldSize || y >= kPlayFieldSize;
}

bool AlphaBlendSwitch(const KitCall& c) {
    return c.name == "SetBlend" && c.args.rfind("alpha", 0) == 0;
}

struct Played {
    std::vector<uint64_t> frames;  // a digest of each frame's kept calls
    long calls = 0;                // every traced call
    long unseen_prints = 0;
    int grid_frames = 0;  // frames that ended with the feature grid in use
};

class WholeGameTrace : public HeadlessTest {
protected:
    void TearDown() override {
        headless::SetFrameHook({});
        replay::Stop();
        SetFeatureGridEnabled(true);
        SetTrailCulling(true);
        HeadlessTest::TearDown();
    }

    // Plays the recording from a fresh start (trails culled or not) and digests, frame by
    // frame, the calls `keep` takes.
    Played Play(const std::string& name, const Keep& keep, bool cull = true) {
        HeadlessTest::TearDown();
        HeadlessTest::SetUp();
        SetTrailCulling(cull);
        replay::Tape tape;
        std::string error;
        EXPECT_TRUE(
            replay::LoadTape(std::string(FROSTMERE_REPLAYS_DIR) + "/" + name + ".rec", tape, error))
            << error;
        replay::StartPlaying(std::move(tape));
        Played played;
        auto digest = [&](int) {
            uint64_t h = 0xcbf29ce484222325ull;
            for (const KitCall& c : TracedCalls()) {
                ++played.calls;
                if (UnseenPrint(c)) ++played.unseen_prints;
                if (keep(c)) Mix(h, c.Line());
            }
            played.frames.push_back(h);
            if (SolidGrid() && SoilGrid()) ++played.grid_frames;
            ClearTrace();
        };
        headless::SetFrameHook(digest);
        EXPECT_EQ(RunEntry(), 0);
        digest(-1);  // what came after the last frame
        headless::SetFrameHook({});
        EXPECT_EQ(replay::PlaybackEnding(), replay::Ending::finished) << name;
        replay::Stop();
        return played;
    }

    static std::size_t FirstDifference(const Played& a, const Played& b) {
        std::size_t i = 0;
        while (i < a.frames.size() && i < b.frames.size() && a.frames[i] == b.frames[i]) ++i;
        return i;
    }

    TempWorkingDir dir_;
};

const char* const kGames[] = {"bot_game", "walk_contacts"};

TEST_F(WholeGameTrace, TheFeatureGridChangesNoKitCall) {
    const Keep all = [](const KitCall&) { return true; };
    for (const char* game : kGames) {
        SetFeatureGridEnabled(true);
        const Played grid = Play(game, all);
        SetFeatureGridEnabled(false);
        const Played scan = Play(game, all);
        ASSERT_GT(grid.frames.size(), 3000u) << game;
        EXPECT_GT(grid.grid_frames, 1000) << game;
        EXPECT_EQ(scan.grid_frames, 0) << game;
        EXPECT_EQ(grid.calls, scan.calls) << game;
        EXPECT_EQ(FirstDifference(grid, scan), scan.frames.size()) << game << ": first frame apart";
        EXPECT_EQ(grid.frames.size(), scan.frames.size()) << game;
    }
}

TEST_F(WholeGameTrace, CullingLeavesOutOnlyTrailsThatShowNothing) {
    // Both runs without the unseen prints and the blend switches before each print: what
    // remains, every visible draw with its blend and brightness, is the same call for call.
    const Keep seen = [](const KitCall& c) { return !UnseenPrint(c) && !AlphaBlendSwitch(c); };
    for (const char* game : {"walk_contacts"}) {  // untraced, a whole game is 11 million calls
        const Played all = Play(game, seen, false);
        const Played culled = Play(game, seen, true);
        EXPECT_EQ(FirstDifference(all, culled), all.frames.size()) << game << ": first frame apart";
        EXPECT_EQ(all.frames.size(), culled.frames.size()) << game;
        // Most trails lie out of view: culling takes away most of the calls.
        EXPECT_LT(culled.unseen_prints * 4, all.unseen_prints) << game;
        EXPECT_LT(culled.calls * 2, all.calls) << game;
    }
}

}  // namespace
