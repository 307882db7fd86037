// SPDX-License-Identifier: MIT
// The player: the key table, diagonals, refused steps, soil, and its picture.
#include "creatures/player.h"

#include <cmath>
#include <string>
#include <vector>

#include "creatures/creature_fixture.h"

namespace {

// Moves the global player by held keys and checks its position, facing, trail and sounds. Hold
// replaces the whole set of keys and refreshes the key input, which Update then reads, so it has
// to come before each Update that needs other keys. A step is worked out in full, tested against
// the features and then taken or refused as a whole. Sounds and drawing are read back from the
// trace of the headless kit, the rest from the player itself. Each test starts at (2000, 2000) on
// an empty field.
class PlayerTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_player.x = 2000.0f;
        g_player.y = 2000.0f;
    }
};

// A diagonal is as long as a straight step: 3.3 divided by the root of 2 is about 2.3335 on each
// axis. It is computed in float because the positions are compared exactly.
const float kDiagonal = 3.3f / std::sqrt(2.0f);

// The pairs count in the order up, left, down, right, and the last one held sets the facing: W+A
// faces left, but S+A faces down. Opposite keys cancel the movement and not the facing. With W+A+S
// only the left part remains, so the step is the full 3.3 and not the diagonal share.
TEST_F(PlayerTest, KeysSetTheStepAndLaterPairsOverrideTheFacing) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        float dx, dy;  // the step
        int32_t facing;
    };
    const Case cases[] = {
        {"nothing keeps the facing", {}, 0, 0, 1},
        {"W", {key::w}, 0, -3.3f, 0},
        {"Up", {key::up}, 0, -3.3f, 0},
        {"A", {key::a}, -3.3f, 0, 1},
        {"Left", {key::left}, -3.3f, 0, 1},
        {"S", {key::s}, 0, 3.3f, 2},
        {"Down", {key::down}, 0, 3.3f, 2},
        {"D", {key::d}, 3.3f, 0, 3},
        {"Right", {key::right}, 3.3f, 0, 3},
        {"W and Up are one pair", {key::w, key::up}, 0, -3.3f, 0},
        {"W+S cancel, facing down", {key::w, key::s}, 0, 0, 2},
        {"Up+S cancel", {key::up, key::s}, 0, 0, 2},
        {"A+D cancel, facing right", {key::a, key::d}, 0, 0, 3},
        {"Left+Right cancel", {key::left, key::right}, 0, 0, 3},
        {"all four", {key::w, key::a, key::s, key::d}, 0, 0, 3},
        {"W+D", {key::w, key::d}, kDiagonal, -kDiagonal, 3},
        {"W+A", {key::w, key::a}, -kDiagonal, -kDiagonal, 1},
        {"S+A", {key::s, key::a}, -kDiagonal, kDiagonal, 2},
        {"S+D", {key::s, key::d}, kDiagonal, kDiagonal, 3},
        {"Up+Right", {key::up, key::right}, kDiagonal, -kDiagonal, 3},
        {"W+A+S: left only", {key::w, key::a, key::s}, -3.3f, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_player.x = 2000.0f;
        g_player.y = 2000.0f;
        // Starts each case facing left, so that the case without keys shows the facing being kept
        // and not reset.
        g_player.direction = 1;
        Hold(c.keys);
        g_player.Update();
        EXPECT_EQ(g_player.x, 2000.0f + c.dx);
        EXPECT_EQ(g_player.y, 2000.0f + c.dy);
        EXPECT_EQ(g_player.direction, c.facing);
    }
    EXPECT_NEAR(kDiagonal, 2.3335f, 0.0001f);
}

TEST_F(PlayerTest, AllFourKeysStandStillSilentlyButStillLayPrints) {
    Hold({key::w, key::a, key::s, key::d});
    g_player.Update();
    // Late enough for a second print, which lands on the first because the player has not moved.
    g_now += 251;
    g_player.Update();
    EXPECT_EQ(g_player.x, 2000.0f);
    EXPECT_EQ(g_player.y, 2000.0f);
    EXPECT_EQ(g_player.direction, 3);
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_EQ(PrintsAt(g_player.trail, 2000.0f, 2000.0f), 2);
}

TEST_F(PlayerTest, ItsStepSoundHasNoDistanceAndDoesNotRestartWhilePlaying) {
    // Its steps are heard at any distance: even a Player far from g_player hears its own.
    Player far;
    // The global player stays at (2000, 2000). A sound that faded with the distance to it would
    // not be heard from here.
    far.x = 90000.0f;
    far.y = 90000.0f;
    Hold({key::d});
    far.Update();
    far.Update();
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"sound/footstep_player_snow.wav"});
    // Ends the sound still playing, after which a step may start it again: two in all for three
    // steps.
    headless::FinishSounds();
    far.Update();
    EXPECT_EQ(SoundsPlayed().size(), 2u);
}

TEST_F(PlayerTest, AStepEndingExactlyAtTheSummedRadiiIsRefusedAndOneUlpFartherIsNot) {
    // Moving right, the candidate is 2003.3; a stone (16) and the player (15) reach 31.
    const float cx = 2000.0f + 1.0f * 3.3f;
    // Touching counts as blocked, so the limit must be hit exactly. The assertion below makes sure
    // that rounding in the addition has not moved the gap away from 31.
    const float touching = cx + 31.0f;
    ASSERT_EQ(touching - cx, 31.0f);
    for (float stone_x : {touching, std::nextafter(touching, 9999.0f)}) {
        const bool blocked = stone_x == touching;
        g_objects.clear();
        AddStone(stone_x, 2000.0f);
        g_player.x = 2000.0f;
        // Drops the prints, sounds and trace of the round before, so that the checks below see
        // this step alone.
        g_player.trail.clear();
        headless::FinishSounds();
        ClearTrace();
        Hold({key::d});
        g_player.Update();
        EXPECT_EQ(g_player.x, blocked ? 2000.0f : cx) << stone_x;
        EXPECT_EQ(g_player.direction, 3);
        EXPECT_EQ(SoundsPlayed().empty(), blocked) << "a refused step is not a move";
        EXPECT_EQ(g_player.trail.size(), 1u) << "a print either way";
    }
}

TEST_F(PlayerTest, ADiagonalBlockedOnlyAsAWholeIsRefusedWithoutSliding) {
    // The tree touches the diagonal candidate only: a step along either axis alone would be free.
    const float cx = 2000.0f + 1.0f * kDiagonal;
    const float cy = 2000.0f + -1.0f * kDiagonal;
    // The player (15) and the tree (25) touch at 40, the exact gap from the diagonal candidate.
    // Stepping only right leaves about 40.07 and stepping only up about 42.3, so both are free and
    // a player that slid along one axis would have moved.
    AddTree(cx + 40.0f, cy);
    ASSERT_FALSE(IsBlocked(cx, 2000.0f, 15.0f));
    ASSERT_FALSE(IsBlocked(2000.0f, cy, 15.0f));
    Hold({key::w, key::d});
    g_player.Update();
    EXPECT_EQ(g_player.x, 2000.0f);
    EXPECT_EQ(g_player.y, 2000.0f);
    EXPECT_EQ(g_player.direction, 3);
    EXPECT_TRUE(SoundsPlayed().empty());
}

TEST_F(PlayerTest, AFeatureFartherDownTheListBlocksToo) {
    // Comes first in the list and is far away, so a search that stopped at the first feature would
    // let the step through.
    AddTree(9000.0f, 9000.0f);
    AddPipe(2000.0f, 2000.0f - 3.3f - 47.5f);  // 32.5 + 15 straight above the candidate
    Hold({key::w});
    g_player.Update();
    EXPECT_EQ(g_player.y, 2000.0f);
    EXPECT_EQ(g_player.direction, 0);
}

// The start is 13 from the centre, outside the radius of 10. The sound and the missing print
// therefore follow the ground where the step ends, not where it began.
TEST_F(PlayerTest, WalkingOntoSoilIsNeverBlockedAndSoundsOfSoilWithoutPrints) {
    AddSoil(10.0f, 2013.0f, 2000.0f);  // the step ends 9.7 from its centre
    Hold({key::d});
    g_player.Update();
    EXPECT_EQ(g_player.x, 2000.0f + 3.3f);
    EXPECT_TRUE(g_player.trail.empty());
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"sound/footstep_player_soil.wav"});
}

TEST_F(PlayerTest, TheRefusedPlayerStillAgesItsTrail) {
    AddTree(2000.0f + 3.3f + 40.0f, 2000.0f);
    // This print has already run out. Update must drop it and still lay a new one, so one print
    // remains, with a fresh expiry of 10000 from now.
    g_player.trail.push_back({g_now - 1, 0.0f, 0.0f, 0, 0});
    Hold({key::d});
    g_player.Update();
    ASSERT_EQ(g_player.trail.size(), 1u);
    EXPECT_EQ(g_player.trail.front().expiry, g_now + 10000);
}

// The camera is added after the fraction is cut off: 100 - 55 + 7 = 52 and -200 - 75 - 3 = -278.
// Rounding down to -201 would give -279. The cell number is the facing, here 1.
TEST_F(PlayerTest, DrawsItsFacingCellFiftyFiveLeftAndSeventyFiveAboveItsTruncatedCentre) {
    g_camera_x = 7;
    g_camera_y = -3;
    g_player.x = 100.9f;
    g_player.y = -200.9f;  // truncates to -200, not -201
    g_player.direction = 1;
    g_player.Draw();
    const auto draws = Calls("DrawImage");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, "52 -278 image/player.png#1 1");
}

}  // namespace
