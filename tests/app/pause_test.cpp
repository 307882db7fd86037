// SPDX-License-Identifier: MIT
// Pause and mute in the kit, driven through the real scene loop on the headless kit.
#include <gtest/gtest.h>

#include <string>

#include "app/entry.h"
#include "app/scene.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

class Pause : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SetTraceFilter({"DrawText", "KitEnd"});  // whole games: only what the tests read
    }
    void TearDown() override {
        SetTraceFilter({});
        headless::SetFrameHook(nullptr);
        SetMute(false);
        HeadlessTest::TearDown();
    }
    static void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(headless::LoadKeyScript(text, &error)) << error;
    }
    // Plays from the title (Z at frame 2) to the result screen; returns the frame it came on.
    static int FramesToTheResult(const std::string& keys) {
        Script("Z 2 2\n" + keys);
        headless::SetFrameLimit(20000);
        int result_frame = -1;
        headless::SetFrameHook([&](int frames) {
            if (result_frame < 0 && g_scene == Scene::result) {
                result_frame = frames;
                headless::SetFrameLimit(frames);
            }
        });
        EXPECT_EQ(RunEntry(), 0);
        headless::SetFrameHook(nullptr);
        return result_frame;
    }
    TempWorkingDir dir_;
};

TEST_F(Pause, TheGameEndsAfter120SecondsOfUnpausedTime) {
    const int plain = FramesToTheResult("");
    ASSERT_GT(plain, 7000);
    headless::Reset();
    headless::SetVirtualAssets(true);
    ClearTrace();
    // Paused at frame 100, resumed at frame 700: 600 frames, ten seconds, left out.
    const int paused = FramesToTheResult("P 100 100\nP 700 700\n");
    EXPECT_NEAR(paused - plain, 600, 1);
    int shown = 0;
    for (const KitCall& c : Calls("DrawText"))
        shown += c.args.find("Paused / 一時停止") != std::string::npos;
    EXPECT_NEAR(shown, 600, 2);
}

TEST_F(Pause, TheClockStandsStillWhilePaused) {
    Script("Z 2 2\nPause 50 50\nPause 400 400\n");
    headless::SetFrameLimit(460);
    int32_t last = -1, biggest_step = 0;
    headless::SetFrameHook([&](int frames) {
        if (g_scene != Scene::game || frames < 10) return;  // g_now is set from the game's first
        if (last >= 0) biggest_step = std::max(biggest_step, g_now - last);
        last = g_now;
    });
    EXPECT_EQ(RunEntry(), 0);
    // Game frames on either side of the pause are one frame of time apart.
    EXPECT_GT(last, 0);
    EXPECT_LE(biggest_step, 17);
    EXPECT_FALSE(KitPaused());
}

TEST_F(Pause, KeysThatPauseDoNothingOutsideAGame) {
    // Title, then how-to-play, then the title again: P never stops the loop.
    Script("P 3 3\nH 5 5\nP 8 8\nZ 10 10\n");
    headless::SetFrameLimit(14);
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(headless::FramesPresented(), 14);
    for (const KitCall& c : Calls("DrawText"))
        EXPECT_EQ(c.args.find("Paused"), std::string::npos) << c.args;
}

TEST_F(Pause, EscHeldQuitsFromThePause) {
    Script("Z 2 2\nP 100 100\nEsc 300 400\n");
    headless::SetFrameLimit(1000);
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(headless::FramesPresented(), 300);
    EXPECT_EQ(g_scene, Scene::game);
    EXPECT_EQ(Count("KitEnd"), 1);
}

TEST_F(Pause, SoundsPauseAndPlayTheirRestAfterwards) {
    const int sound = LoadSound("sound/any.wav", 1);  // 300 ms in the headless kit
    PlaySoundHandle(sound, PlayType::once, true);
    Script("P 1 1\nP 100 100\n");
    unsigned char keys[256];
    ReadKeyboard(keys);  // frame 0
    PresentFrame();
    ReadKeyboard(keys);  // frame 1: P
    SetPauseAllowed(true);
    PresentFrame();  // paused until frame 100
    EXPECT_EQ(headless::FramesPresented(), 100);
    EXPECT_EQ(IsSoundPlaying(sound), 1) << "the 300 ms are not used up by the pause";
    for (int i = 0; i < 18; ++i) PresentFrame();
    EXPECT_EQ(IsSoundPlaying(sound), 0);
}

TEST_F(Pause, MTogglesTheMuteAnywhereWithANotice) {
    Script("M 3 3\nM 40 40\n");
    headless::SetFrameLimit(45);
    bool muted_at_20 = false;
    headless::SetFrameHook([&](int frames) {
        if (frames == 20) muted_at_20 = headless::Levels().muted;
    });
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_TRUE(muted_at_20);
    EXPECT_FALSE(KitMuted());
    EXPECT_FALSE(headless::Levels().muted);
    int off = 0, on = 0;
    for (const KitCall& c : Calls("DrawText")) {
        off += c.args.find("\"Sound off / 消音\"") != std::string::npos;
        on += c.args.find("\"Sound on / 音あり\"") != std::string::npos;
    }
    EXPECT_EQ(off, 37);  // until Sound on replaces it
    EXPECT_GT(on, 0);
}

TEST_F(Pause, VolumesReachTheMixerOnItsScale) {
    struct Case {
        int music, effects;
        bool mute;
        int want_music, want_effects;
    };
    for (const Case& c : {Case{100, 100, false, 128, 128}, Case{50, 25, false, 64, 32},
                          Case{-5, 500, false, 0, 128}, Case{80, 80, true, 102, 102}}) {
        SetVolumes(c.music, c.effects);
        SetMute(c.mute);
        EXPECT_EQ(headless::Levels().music, c.want_music);
        EXPECT_EQ(headless::Levels().effects, c.want_effects);
        EXPECT_EQ(headless::Levels().muted, c.mute);
    }
    SetVolumes(100, 100);
}

}  // namespace
