// SPDX-License-Identifier: MIT
// The kit's 32-bit millisecond clock wraps after about 24.8 days: a game, a stun or a trail that
// spans the wrap lasts as long as any other.
#include "game/clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/entry.h"
#include "app/scene.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

TEST(Clock, SumsWrapAndComparisonsFollowTheDifference) {
    const struct {
        int32_t a, b;
        int32_t diff;
    } cases[] = {
        {5, 3, 2},
        {3, 5, -2},
        {INT32_MIN + 4, INT32_MAX - 5, 10},  // across the wrap
        {INT32_MAX - 5, INT32_MIN + 4, -10},
        {0, -1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockDiff(c.a, c.b), c.diff) << c.a << " " << c.b;
        EXPECT_EQ(ClockBefore(c.a, c.b), c.diff < 0);
        EXPECT_EQ(ClockAdd(c.b, c.diff), c.a);
    }
    EXPECT_EQ(ClockAdd(INT32_MAX, 1), INT32_MIN);
    // -1 is a deadline already over, whatever the clock says.
    EXPECT_TRUE(ClockPassed(-1, INT32_MIN + 1000));
    EXPECT_TRUE(ClockPassed(-1, 0));
    EXPECT_FALSE(ClockPassed(ClockAdd(INT32_MAX, 10), INT32_MAX));
}

class ClockWrap : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StopTrace();  // whole games: no call-by-call record
    }
    struct Seen {
        int started = -1, ended = -1;
        size_t prints = 0;     // the player's trail, 5 s into the game
        bool stunned = false;  // before then: a stun starts the player over, trail and all
    };
    // A game from clock `start`: Z, then D held for 5 s (on snow, leaving prints); the frames at
    // which the game began and ended.
    Seen PlayFrom(int32_t start) {
        HeadlessTest::TearDown();
        SetUp();
        headless::SetNow(start);
        std::string error;
        EXPECT_TRUE(headless::LoadKeyScript("Z 2 2\nD 10 310\n", &error)) << error;
        headless::SetFrameLimit(7600);
        Seen seen;
        headless::SetFrameHook([&seen](int frames) {
            if (seen.started < 0 && g_scene == Scene::game) seen.started = frames;
            if (seen.started >= 0 && seen.ended < 0 && g_scene == Scene::result)
                seen.ended = frames;
            if (frames <= 310 && g_stunned) seen.stunned = true;
            if (frames == 310) seen.prints = g_player.trail.size();
        });
        RunEntry();
        headless::SetFrameHook({});
        return seen;
    }
    TempWorkingDir dir_;  // the game writes its best score
};

TEST_F(ClockWrap, AGameAcrossTheWrapLastsAsLongAsAnyOther) {
    const Seen plain = PlayFrom(0);
    // The wrap comes 3 s into the game, in the middle of the walk.
    const Seen wrapped = PlayFrom(INT32_MAX - 3000);
    ASSERT_GT(plain.started, 0);
    ASSERT_GT(plain.ended, plain.started + 7000);
    EXPECT_EQ(wrapped.started, plain.started);
    // Stuns come from the predators, which move at random: the end may differ by a stun or so.
    EXPECT_NEAR(wrapped.ended, plain.ended, 120);
    // The predators move at random, so either walk may end in a stun; the prints are compared
    // when neither did.
    if (!plain.stunned) {
        EXPECT_GT(plain.prints, 10u);
    }
    if (!plain.stunned && !wrapped.stunned) {
        EXPECT_EQ(wrapped.prints, plain.prints);
    }
}

}  // namespace
