// SPDX-License-Identifier: MIT
// Pause and mute in the kit, driven through the real scene loop on the headless kit.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/entry.h"
#include "app/scene.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/temp_dir.h"
#include "screens/title.h"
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

TEST_F(Pause, EscHeldQuitsFromThePauseWithTheRingFilling) {
    Script("Z 2 2\nP 100 100\nEsc 300 400\n");
    headless::SetFrameLimit(1000);
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(headless::FramesPresented(), 335);  // reads of frames 300..335
    EXPECT_EQ(g_scene, Scene::game);
    EXPECT_EQ(Count("KitEnd"), 1);
    int ring = 0;
    for (const KitCall& c : Calls("DrawText"))
        ring += c.args.ends_with("\"Hold Esc to quit / 長押しで終了\"");
    EXPECT_EQ(ring, 35);  // each paused frame while held, before the one that quit
}

// A tap of Esc in a game pauses it, another resumes; held in a game it quits with the ring shown
// and filling one slice a frame; nowhere else does a tap do anything.
TEST_F(Pause, EscTappedPausesAGameAndHeldQuitsIt) {
    SetTraceFilter({"DrawText", "DrawTriangle", "KitEnd"});
    Script("Esc 1 5\nZ 10 10\nEsc 100 110\nEsc 300 300\nEsc 500 600\n");
    headless::SetFrameLimit(1000);
    std::map<int, bool> paused;
    headless::SetFrameHook([&](int frames) { paused[frames] = KitPaused(); });
    EXPECT_EQ(RunEntry(), 0);
    headless::SetFrameHook(nullptr);
    EXPECT_FALSE(paused[50]);
    EXPECT_FALSE(paused[105]);  // still held: not a tap yet
    EXPECT_TRUE(paused[150]);   // let go at 111: paused
    EXPECT_TRUE(paused[299]);
    EXPECT_FALSE(paused[400]);  // the second tap resumed
    EXPECT_EQ(g_scene, Scene::game);
    EXPECT_EQ(headless::FramesPresented(), 536);  // held from 500: 36 reads
    int ring = 0;
    for (const KitCall& c : Calls("DrawText"))
        ring += c.args.ends_with("\"Hold Esc to quit / 長押しで終了\"");
    EXPECT_EQ(ring, 5 + 11 + 1 + 36);  // every frame Esc was down
}

// On how-to-play and the result screen a tap of Esc does nothing: the screen stays, nothing pauses
// and the run goes on.
TEST_F(Pause, EscTappedOnHowToPlayAndTheResultDoesNothing) {
    SetGameLengthMs(3000);
    // How-to-play at 3, a tap at 10; the title at 20, a game at 25 that ends near frame 210; a
    // tap on its result screen at 260.
    Script("H 3 3\nEsc 10 12\nZ 20 20\nZ 25 25\nEsc 260 262\n");
    headless::SetFrameLimit(300);
    std::map<int, Scene> at;
    headless::SetFrameHook([&](int frames) { at[frames] = g_scene; });
    EXPECT_EQ(RunEntry(), 0);
    headless::SetFrameHook(nullptr);
    SetGameLengthMs(120000);
    EXPECT_EQ(headless::FramesPresented(), 300);
    for (const int frame : {9, 14, 19}) EXPECT_EQ(at[frame], Scene::how_to_play) << frame;
    for (const int frame : {259, 264, 300}) EXPECT_EQ(at[frame], Scene::result) << frame;
    for (const KitCall& c : Calls("DrawText"))
        EXPECT_EQ(c.args.find("Paused"), std::string::npos) << c.args;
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
