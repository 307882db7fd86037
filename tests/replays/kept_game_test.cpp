// SPDX-License-Identifier: MIT
// Every game is kept in memory as a recording of its own, from where it began to its result
// screen, and that recording plays on its own to the same end.
#include <gtest/gtest.h>

#include <string>

#include "app/entry.h"
#include "app/scene.h"
#include "game/daily_hunt.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/headless/headless.h"
#include "platform/replay/replay.h"
#include "platform/trace.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

class KeptGame : public HeadlessTest {
protected:
    void TearDown() override {
        replay::Stop();
        HeadlessTest::TearDown();
    }
    struct End {
        int32_t score;
        uint64_t state;
        std::string daily;
    };
    // A fresh run that plays `tape` alone, from the game it begins with (nothing else says so).
    End PlayAlone(replay::Tape tape) {
        HeadlessTest::TearDown();
        HeadlessTest::SetUp();
        replay::Stop();
        StopTrace();  // a whole game of calls is not looked at
        replay::StartPlaying(std::move(tape));
        EXPECT_EQ(RunEntry(), 0);
        EXPECT_EQ(replay::PlaybackEnding(), replay::Ending::finished) << replay::DivergenceReport();
        return {g_score, HashGameState(), g_daily_date};
    }
    TempWorkingDir dir_;
};

// Two games in one run, the second a daily hunt started with D while W, held since the title,
// walks on into it: the kept game is the second alone, and it plays on its own.
TEST_F(KeptGame, TheLastGamePlaysAloneToTheSameEnd) {
    StopTrace();
    std::string error;
    ASSERT_TRUE(
        headless::LoadKeyScript("Z 5 5\n"
                                "Left 6 3000\n"
                                "Enter 7300 7300\n"
                                "W 7305 7700\n"
                                "D 7310 7310\n"
                                "Right 7800 9000\n",
                                &error))
        << error;
    headless::SetFrameLimit(14700);
    ASSERT_EQ(RunEntry(), 0);
    ASSERT_EQ(g_scene, Scene::result) << "the second game did not reach its result screen";
    const End live{g_score, HashGameState(), g_daily_date};
    ASSERT_EQ(live.daily, LocalDate());

    replay::Tape kept;
    ASSERT_TRUE(replay::KeptGame(kept));
    EXPECT_TRUE(kept.begins_at_game);
    EXPECT_EQ(kept.score, live.score);
    EXPECT_EQ(kept.state_hash, live.state);
    // From the frame after D's to the first result frame: two minutes and a little more.
    EXPECT_GT(kept.frames, 7200u);
    EXPECT_LT(kept.frames, 7210u);

    // The file's bytes read back to the same tape: it can be sent and kept on disk.
    const std::vector<unsigned char> bytes = replay::EncodeTape(kept);
    replay::Tape parsed;
    ASSERT_TRUE(replay::ParseTape(bytes.data(), bytes.size(), parsed, error)) << error;
    EXPECT_TRUE(parsed.begins_at_game);
    EXPECT_EQ(parsed.payload, kept.payload);

    const End alone = PlayAlone(std::move(parsed));
    EXPECT_EQ(alone.score, live.score);
    EXPECT_EQ(alone.state, live.state);
    EXPECT_EQ(alone.daily, live.daily) << "the day is found from the recorded value";
}

TEST_F(KeptGame, NothingIsKeptBeforeTimeUp) {
    std::string error;
    ASSERT_TRUE(headless::LoadKeyScript("Z 5 5\n", &error)) << error;
    headless::SetFrameLimit(600);
    ASSERT_EQ(RunEntry(), 0);
    ASSERT_EQ(g_scene, Scene::game);
    replay::Tape kept;
    EXPECT_FALSE(replay::KeptGame(kept));
}

}  // namespace
