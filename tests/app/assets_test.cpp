// SPDX-License-Identifier: MIT
#include "app/assets.h"

#include <gtest/gtest.h>

#include "platform/assets/asset_source.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "support/headless_fixture.h"

namespace {

// Checks the one-time loading of images, fonts and sounds through the global handles it fills and
// the headless kit's call trace. One test pins the order of the load calls and shows that a repeat
// call adds none; the other takes the files away and expects -1 handles.
class Assets : public HeadlessTest {};

TEST_F(Assets, LoadsOnceInCatalogueOrder) {
    LoadAssets();
    const auto first = TraceLines().size();
    EXPECT_GE(g_playfield_image, 0);
    EXPECT_GE(g_footprint_cells[6][3], 0);
    EXPECT_GE(g_miss_sound, 0);
    EXPECT_EQ(g_title_music, -1) << "loaded by the title, not at start-up";
    EXPECT_EQ(g_result_font_130, -1) << "made by the first time-up";
    const int hud = g_hud_font_50;
    LoadAssets();
    EXPECT_EQ(TraceLines().size(), first) << "a second call loads nothing";
    EXPECT_EQ(g_hud_font_50, hud);

    const auto& calls = TracedCalls();
    // Stops the test here if the trace is short, since the checks below index up to 35. A load
    // added or moved in LoadAssets shifts every index after it.
    ASSERT_GE(calls.size(), 36u);
    EXPECT_EQ(calls[0].name, "MakeOffscreenImage");
    // With position 0, rfind can match only at the start, so this compares a prefix and leaves the
    // later arguments unchecked.
    EXPECT_EQ(calls[1].args.rfind("\"image/gameback.png\"", 0), 0u);
    EXPECT_EQ(calls[7].args.rfind("\"image/player.png\" 4 100 100", 0), 0u);
    EXPECT_EQ(calls[12].args.rfind("\"image/footprint/chicken.png\"", 0), 0u);
    EXPECT_EQ(calls[19].args, "\"ＭＳ 明朝\" 50 2 -1 0");
    EXPECT_EQ(calls[21].name, "LoadMusic");
    EXPECT_EQ(calls[35].args.rfind("\"sound/miss.wav\" 3", 0), 0u);
}

TEST_F(Assets, MissingAssetsLeaveMinusOneSilently) {
    headless::SetVirtualAssets(false);  // no archive, no folder: every load fails
    SetAssetSource(nullptr);
    LoadAssets();
    headless::SetVirtualAssets(true);
    EXPECT_EQ(g_gameback_image, -1);
    EXPECT_EQ(g_player_cells[0], -1);
    EXPECT_EQ(g_catch_sound, -1);
    EXPECT_GE(g_playfield_image, 0) << "the off-screen image needs no file";
    // Set even though the files failed: it marks that loading has run, not that it succeeded.
    EXPECT_TRUE(g_assets_loaded);
    DrawImage(0, 0, g_gameback_image, true);  // drawing -1 does nothing
    PlaySoundHandle(g_catch_sound, PlayType::once, true);
}

}  // namespace
