// SPDX-License-Identifier: MIT
// The stored recordings through the SDL backend, on SDL's dummy video and audio drivers with the
// frame pacing off: the same lines as the headless kit gives, so both backends play them alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/entry.h"
#include "app/playback.h"
#include "platform/assets/asset_source.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "screens/highscore.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

class SdlReplay : public HeadlessTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StopTrace();
        HeadlessTest::TearDown();  // the headless kit ends; the SDL one starts in the run
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("FROSTMERE_NO_MESSAGE_BOX", "1", 1);
        setenv("FROSTMERE_DATA_DIR", FROSTMERE_DATA, 1);
        SetAssetSource(nullptr);  // the real archive, as the game finds it
        ChooseKitBackend(KitBackend::sdl);
        SetFramePacing(false);
        // The game's frames are not composed (mix_capture plays one drawn): what is judged is
        // what the game takes at the seam, which drawing does not touch.
        SetFramesUnseen(true);
        SetHighScoreSaving(false);
    }
    void TearDown() override {
        SetFramesUnseen(false);
        replay::Stop();
        ChooseKitBackend(KitBackend::headless);
    }
    TempWorkingDir dir_;
};

TEST_P(SdlReplay, PlaysToTheStoredLine) {
    const std::string name = GetParam();
    replay::Tape tape;
    std::string error;
    ASSERT_TRUE(
        replay::LoadTape(std::string(FROSTMERE_REPLAYS_DIR) + "/" + name + ".rec", tape, error))
        << error;
    std::ifstream expected_file(std::string(FROSTMERE_REPLAYS_DIR) + "/" + name + ".expected");
    std::string expected;
    std::getline(expected_file, expected);

    replay::StartPlaying(std::move(tape));
    ASSERT_EQ(RunEntry(), 0);
    EXPECT_EQ(replay::PlaybackEnding(), replay::Ending::finished) << replay::DivergenceReport();
    EXPECT_EQ(RunSummary(replay::Frames()), expected);
}

INSTANTIATE_TEST_SUITE_P(StoredRecordings, SdlReplay,
                         ::testing::Values("bot_game", "title_tour", "walk_contacts"));

}  // namespace
