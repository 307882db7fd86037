// SPDX-License-Identifier: MIT
// Step captions and positional steps in whole headless games.
#include "app/accessibility.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/entry.h"
#include "app/scene.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

// The caption each captioned sound must bring.
const std::map<std::string, std::string> kCaptions = {
    {"sound/footstep_player_snow.wav", "you: snow"},
    {"sound/footstep_player_soil.wav", "you: soil"},
    {"sound/footstep_animal_snow_s.wav", "small prey: snow"},
    {"sound/footstep_animal_soil_s.wav", "small prey: soil"},
    {"sound/footstep_animal_snow.wav", "prey: snow"},
    {"sound/footstep_animal_soil.wav", "prey: soil"},
    {"sound/footstep_animal_snow_l.wav", "large prey: snow"},
    {"sound/footstep_animal_soil_l.wav", "large prey: soil"},
    {"sound/footstep_enemy_snow.wav", "predator: snow"},
    {"sound/footstep_enemy_soil.wav", "predator: soil"},
    {"sound/catch.wav", "catch"},
    {"sound/miss.wav", "hit: stunned"},
};

// The sound's name in a traced PlaySound line.
std::string SoundOf(const KitCall& c) {
    return c.args.substr(0, c.args.find(' '));
}

class Captions : public HeadlessTest {
protected:
    void TearDown() override {
        SetTraceFilter({});
        g_step_captions = g_positional_steps = false;
        ForgetCaptions();
        HeadlessTest::TearDown();
    }
    // A game from the title, walking right, down and left through the field for 40 s.
    void SetUp() override {
        HeadlessTest::SetUp();
        SetTraceFilter({"PlaySound", "DrawText", "PresentFrame", "SetSoundPan", "LoadSound"});
    }
    static int CaptionsDrawn() {
        int n = 0;
        for (const KitCall& c : Calls("DrawText"))
            for (const auto& [sound, text] : kCaptions) n += c.args.ends_with("\"" + text + "\"");
        return n;
    }
    static int NoSoundNotices() {
        int n = 0;
        for (const KitCall& c : Calls("DrawText"))
            n += c.args.ends_with(std::string("\"") + kNoSoundNotice + "\"");
        return n;
    }
    static void PlayAWhile() {
        std::string error;
        ASSERT_TRUE(headless::LoadKeyScript(
            "Z 2 2\nRight 10 800\nDown 700 1500\nLeft 1400 2200\nUp 2100 2400\n", &error))
            << error;
        headless::SetFrameLimit(2400);
        EXPECT_EQ(RunEntry(), 0);
    }
    TempWorkingDir dir_;
};

TEST_F(Captions, EveryCaptionedSoundIsCaptionedInItsOwnFrame) {
    g_step_captions = true;
    PlayAWhile();
    std::map<std::string, int> played;
    std::vector<std::string> owed;  // captions the current frame must still draw
    for (const KitCall& c : TracedCalls()) {
        if (c.name == "PlaySound" && kCaptions.count(SoundOf(c))) {
            ++played[SoundOf(c)];
            owed.push_back(kCaptions.at(SoundOf(c)));
        } else if (c.name == "DrawText") {
            std::erase_if(owed, [&](const std::string& t) {
                return c.args.find("\"" + t + "\"") != std::string::npos;
            });
        } else if (c.name == "PresentFrame") {
            EXPECT_TRUE(owed.empty()) << owed.front() << " was not drawn";
            owed.clear();
        }
    }
    // The walk hears the player on snow and on soil, and prey around it.
    EXPECT_GT(played["sound/footstep_player_snow.wav"], 10);
    int animals = 0;
    for (const auto& [sound, n] : played)
        if (sound.find("animal") != std::string::npos || sound.find("enemy") != std::string::npos)
            animals += n;
    EXPECT_GT(animals, 0);
}

TEST_F(Captions, OffByDefaultAndCTogglesThemInAGame) {
    std::string error;
    ASSERT_TRUE(headless::LoadKeyScript("Z 2 2\nRight 10 400\nC 200 200\n", &error)) << error;
    headless::SetFrameLimit(400);
    EXPECT_FALSE(g_step_captions);
    bool on_at_100 = true;
    int captions_at_100 = -1;
    headless::SetFrameHook([&](int frames) {
        if (frames == 100) {
            on_at_100 = g_step_captions;
            captions_at_100 = CaptionsDrawn();
        }
    });
    EXPECT_EQ(RunEntry(), 0);
    headless::SetFrameHook(nullptr);
    EXPECT_FALSE(on_at_100);
    EXPECT_EQ(captions_at_100, 0);
    EXPECT_TRUE(g_step_captions);
    EXPECT_GT(CaptionsDrawn(), 100);  // the player's own steps, from frame 200 on
}

TEST_F(Captions, PositionalStepsPanEachAnimalStepByItsSide) {
    g_positional_steps = true;
    PlayAWhile();
    int panned = 0;
    std::string pending;  // the sound the last SetSoundPan was for
    for (const KitCall& c : TracedCalls()) {
        if (c.name == "SetSoundPan") {
            pending = SoundOf(c);
            if (pending.find("player") != std::string::npos) {
                EXPECT_EQ(c.args, pending + " 0");  // your own steps stay in the middle
            }
        } else if (c.name == "PlaySound" && SoundOf(c).find("footstep") != std::string::npos) {
            EXPECT_EQ(pending, SoundOf(c)) << "played without its pan";
            pending.clear();
            ++panned;
        }
    }
    EXPECT_GT(panned, 10);
}

TEST_F(Captions, NoPanWhenPositionalStepsAreOff) {
    PlayAWhile();
    EXPECT_EQ(Count("SetSoundPan"), 0);
    EXPECT_EQ(CaptionsDrawn(), 0);
    EXPECT_EQ(NoSoundNotices(), 0);  // a machine with sound hears of none missing
}

// A player who cannot hear often has no speakers: with no device every sound loads as -1, and
// the captions once waited for a sound that played.
TEST_F(Captions, WithoutASoundDeviceTheyComeOnAndTellOfEverySoundAsked) {
    headless::SetNoSoundDevice(true);
    testing::internal::CaptureStderr();
    PlayAWhile();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("frostmere: ") + kNoSoundNotice + "\n");
    EXPECT_TRUE(g_step_captions);
    EXPECT_TRUE(CaptionsFromSilence());
    EXPECT_EQ(Count("LoadSound", "\"sound/catch.wav\" 3 -1"), 1);  // nothing to be heard
    std::map<std::string, int> drawn;
    for (const KitCall& c : Calls("DrawText"))
        for (const auto& [sound, text] : kCaptions)
            drawn[text] += c.args.ends_with("\"" + text + "\"");
    EXPECT_GT(drawn["you: snow"], 100);
    EXPECT_GT(drawn["you: soil"], 0);
    int animals = 0;
    for (const auto& [text, n] : drawn)
        if (text.find("prey") != std::string::npos || text.find("predator") != std::string::npos)
            animals += n;
    EXPECT_GT(animals, 0);
    EXPECT_EQ(NoSoundNotices(), 3);  // the title's frames, up to the one that took Z
}

TEST(StepPan, LeftIsNegativeAndTheEarshotIsTheFullSwing) {
    struct Case {
        float dx;
        int pan;
    };
    for (const Case& c : {Case{0, 0}, Case{150, 50}, Case{-150, -50}, Case{299.9f, 99},
                          Case{-300, -100}, Case{5000, 100}})
        EXPECT_EQ(StepPan(c.dx), c.pan) << c.dx;
}

}  // namespace
