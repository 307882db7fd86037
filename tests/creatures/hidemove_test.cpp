// SPDX-License-Identifier: MIT
// The hide-and-flee behaviour: flight, the staircase to a target, hiding on contact.
#include "creatures/hidemove.h"

#include <vector>

#include "creatures/creature_fixture.h"
#include "creatures/rabbit.h"

namespace {

// Exercises the steering that sends an animal from one hiding place to the next and away from a
// near player. Some tests call NextMove on a bare HideMoveAI and look at the unit step and the
// state it leaves. Others run a whole Rabbit, whose Update takes that step, tests the new point
// for contact with features and lays prints. The inputs are globals: the clock, the player, the
// feature list and the random generator, so each test sets them before the call. A target is drawn
// from the feature list, which is why at least two features stand ready from the start.
class HideMove : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        AddTree(3000.0f, 3000.0f);  // two far hiding places, so that a target can be picked
        AddTree(3500.0f, 3000.0f);
    }

    // Starts in the walking mode with a target already set, so NextMove draws nothing at random
    // and does not need two features. The hiding place and its time keep their defaults.
    static HideMoveAI Walking(float tx, float ty) {
        HideMoveAI ai;
        ai.mode = Mode::move;
        ai.target_x = tx;
        ai.target_y = ty;
        return ai;
    }

    // Compares exactly, with no tolerance: a step is made of whole -1, 0 and 1 values, never of a
    // scaled or rounded length.
    static bool Is(Vec2 v, float x, float y) { return v.x == x && v.y == y; }
};

// Exactly 150 still counts as near. In the 90-120-150 case the player is 90 across and 120 down,
// so the animal runs vertically, away from it: (0, -1). Equal distances go horizontal, and a
// player right on the animal (0 and 0) is such a tie, answered with a step left.
TEST_F(HideMove, FleesAlongTheAxisWhereThePlayerIsFartherOffTiesHorizontal) {
    struct Case {
        const char* name;
        float px, py;  // the player, the animal being at (1000, 1000)
        float vx, vy;
    };
    const Case cases[] = {
        {"exactly 150 right", 1150.0f, 1000.0f, -1, 0},
        {"exactly 150 left", 850.0f, 1000.0f, 1, 0},
        {"exactly 150 below", 1000.0f, 1150.0f, 0, -1},
        {"exactly 150 above", 1000.0f, 850.0f, 0, 1},
        {"90-120-150 below right", 1090.0f, 1120.0f, 0, -1},
        {"tie below right", 1050.0f, 1050.0f, -1, 0},
        {"tie above left", 950.0f, 950.0f, 1, 0},
        {"tie below left", 950.0f, 1050.0f, 1, 0},
        {"on the centre", 1000.0f, 1000.0f, -1, 0},
    };
    for (const auto& c : cases) {
        // Flight comes before whatever the current mode would do, so all three modes must give the
        // same step and end in away.
        for (Mode m : {Mode::move, Mode::hide, Mode::away}) {
            // The target lies straight below, so a walk would give (0, 1). Only the case with the
            // player above expects that same step, and there the check on the mode tells flight
            // from a walk.
            HideMoveAI ai = Walking(1000.0f, 5000.0f);
            ai.mode = m;
            ai.hide_until = g_now + 50000;
            g_player.x = c.px;
            g_player.y = c.py;
            const Vec2 v = ai.NextMove({1000.0f, 1000.0f});
            EXPECT_TRUE(Is(v, c.vx, c.vy)) << c.name << " got " << v.x << "," << v.y;
            EXPECT_EQ(ai.mode, Mode::away) << c.name;
            EXPECT_EQ(ai.hide_until, g_now + 50000) << c.name << ": flight sets nothing else";
        }
    }
}

// The target and the player are both to the right. Flight would give -1, so a step of 1 shows that
// the animal kept walking towards the player.
TEST_F(HideMove, APlayerJustBeyond150IsIgnored) {
    HideMoveAI ai = Walking(5000.0f, 1000.0f);
    g_player.x = 1150.01f;
    g_player.y = 1000.0f;
    EXPECT_TRUE(Is(ai.NextMove({1000.0f, 1000.0f}), 1, 0));
    EXPECT_EQ(ai.mode, Mode::move);
}

// The axis is chosen anew from what remains at each call, which makes the staircase. With 100
// across and 99 down it goes across; with 99 across and 100 down it goes down. Standing on the
// target leaves 0 and 0, a tie, and still gives a step right, not a stop: arrival is left to the
// contact test.
TEST_F(HideMove, WalksAStaircaseAlongTheLongerRemainingAxisTiesHorizontal) {
    struct Case {
        float tx, ty;
        float vx, vy;
    };
    const Case cases[] = {
        {1100.0f, 1099.0f, 1, 0}, {1099.0f, 1100.0f, 0, 1}, {900.0f, 1050.0f, -1, 0},
        {1000.0f, 900.0f, 0, -1}, {1100.0f, 1100.0f, 1, 0}, {900.0f, 900.0f, -1, 0},
        {1100.0f, 900.0f, 1, 0},  {900.0f, 1100.0f, -1, 0}, {1000.0f, 1000.0f, 1, 0},
    };
    for (const auto& c : cases) {
        HideMoveAI ai = Walking(c.tx, c.ty);
        const Vec2 v = ai.NextMove({1000.0f, 1000.0f});
        EXPECT_TRUE(Is(v, c.vx, c.vy)) << c.tx << "," << c.ty << " got " << v.x << "," << v.y;
        EXPECT_EQ(ai.mode, Mode::move);
    }
}

// A new animal counts as hiding with a time long past, so its first update only picks a target.
// That frame has no step, and the facing stays at its starting value of 2.
TEST_F(HideMove, ANewAnimalStandsStillFirstThenHeadsForAFeatureCentre) {
    Rabbit rabbit(1000.0f, 1000.0f);
    rabbit.Update();
    EXPECT_EQ(rabbit.x, 1000.0f);
    EXPECT_EQ(rabbit.y, 1000.0f);
    EXPECT_EQ(rabbit.direction, 2);
    const HideMoveAI& ai = rabbit.walker.move_ai;
    EXPECT_EQ(ai.mode, Mode::move);
    EXPECT_EQ(ai.hide_until, -1);
    EXPECT_EQ(ai.target_y, 3000.0f);
    EXPECT_TRUE(ai.target_x == 3000.0f || ai.target_x == 3500.0f);
    g_now += 16;
    rabbit.Update();
    EXPECT_EQ(rabbit.x, 1002.0f);  // 2000 or 2500 across, 2000 down: across first
    EXPECT_EQ(rabbit.direction, 3);
}

TEST_F(HideMove, TheTargetIsADrawOfAllFeaturesSkippingTheLastHidingPlace) {
    // Features 0 and 2 share the last hiding place's centre; only 1 and 3 may be drawn.
    g_objects.clear();
    AddTree(1000.0f, 1000.0f);
    AddTree(2000.0f, 1000.0f);
    AddStone(1000.0f, 1000.0f);
    AddPipe(1000.0f, 2000.0f);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        KitRandom mirror(seed);
        int32_t i;
        // Repeats the rule under test: draw from 0 to 3 inclusive and draw again while the feature
        // is barred. Each barred draw costs one number, so the mirror stays in step only if the
        // code redraws in the same way.
        do i = mirror.UpTo(3);
        while (i == 0 || i == 2);
        HideMoveAI ai;
        ai.hide_x = 1000.0f;
        ai.hide_y = 1000.0f;
        ai.hide_until = g_now - 1;
        EXPECT_TRUE(Is(ai.NextMove({500.0f, 500.0f}), 0, 0));
        EXPECT_EQ(ai.target_x, g_objects[static_cast<size_t>(i)]->x) << seed;
        EXPECT_EQ(ai.target_y, g_objects[static_cast<size_t>(i)]->y) << seed;
        EXPECT_EQ(ai.mode, Mode::move);
        EXPECT_EQ(ai.hide_until, -1);
        // The next numbers of both generators must agree. This catches a pick that reaches the
        // right feature with one draw too many or too few.
        ExpectSameDraws(mirror);
    }
}

// A feature is barred only when both coordinates equal those of the last hiding place. A rule that
// barred on either one would rule out all three trees here and leave nothing to draw.
TEST_F(HideMove, ATargetDiffersFromTheHidingPlaceInOneCoordinateIsEnough) {
    // Clearing the list does not rebuild the grid by itself; the AddTree calls that follow do.
    g_objects.clear();
    AddTree(1000.0f, 1000.0f);
    AddTree(1000.0f, 2000.0f);  // same x
    AddTree(2000.0f, 1000.0f);  // same y
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SeedRandom(seed);
        HideMoveAI ai;
        ai.hide_x = 1000.0f;
        ai.hide_y = 1000.0f;
        ai.NextMove({500.0f, 500.0f});
        EXPECT_FALSE(ai.target_x == 1000.0f && ai.target_y == 1000.0f);
    }
}

// The time is over only when the clock is greater than it. At equality the animal still hides; one
// millisecond later it picks, and since its own tree at 3000 is barred, the target can only be the
// one at 3500.
TEST_F(HideMove, HidingLastsUntilItsTimeHasPassedNotMerelyReached) {
    HideMoveAI ai;
    ai.hide_x = 3000.0f;
    ai.hide_y = 3000.0f;
    ai.hide_until = g_now;
    EXPECT_TRUE(Is(ai.NextMove({3000.0f, 3000.0f}), 0, 0));
    EXPECT_EQ(ai.mode, Mode::hide);
    EXPECT_EQ(ai.hide_until, g_now);
    g_now += 1;
    EXPECT_TRUE(Is(ai.NextMove({3000.0f, 3000.0f}), 0, 0));
    EXPECT_EQ(ai.mode, Mode::move);
    EXPECT_EQ(ai.target_x, 3500.0f);
}

// Leaving flight goes straight to a new pick, whatever hiding time is left. The tree at 3500 is
// the last hiding place, so the outcome is certain without fixing the seed.
TEST_F(HideMove, WhenThePlayerFallsBehindItPicksATargetAtOnceAndStandsStill) {
    HideMoveAI ai;
    ai.mode = Mode::away;
    ai.hide_x = 3500.0f;
    ai.hide_y = 3000.0f;
    ai.hide_until = g_now + 40000;  // flight broke off a hiding; its time does not matter
    g_player.x = 1150.01f;
    g_player.y = 1000.0f;
    EXPECT_TRUE(Is(ai.NextMove({1000.0f, 1000.0f}), 0, 0));
    EXPECT_EQ(ai.mode, Mode::move);
    EXPECT_EQ(ai.target_x, 3000.0f);
    EXPECT_EQ(ai.target_y, 3000.0f);
    EXPECT_EQ(ai.hide_until, -1);
}

TEST_F(HideMove, AHiddenAnimalBoltsBeforeItsTimeAndLeavesItsFeature) {
    Rabbit rabbit(3000.0f, 3000.0f);
    HideMoveAI& ai = rabbit.walker.move_ai;
    ai.mode = Mode::hide;
    ai.hide_x = 3000.0f;
    ai.hide_y = 3000.0f;
    ai.hide_until = g_now + 49000;
    g_player.x = 3000.0f;
    g_player.y = 3150.0f;
    // The player is exactly 150 below, so the rabbit runs up by 2. The new point is still deep
    // inside the tree, but that tree is the last hiding place and so does not take it back in.
    rabbit.Update();
    EXPECT_EQ(rabbit.x, 3000.0f);
    EXPECT_EQ(rabbit.y, 2998.0f);
    EXPECT_EQ(rabbit.direction, 0);
    EXPECT_EQ(ai.mode, Mode::away);
    EXPECT_EQ(ai.hide_x, 3000.0f) << "still its last hiding place";
}

// The rabbit (20) heads right for a far target; a stone (16, contact at 36) and a tree (25,
// contact at 45) both touch its next point. The first in list order takes it in.
TEST_F(HideMove, ItHidesInTheFirstFeatureTouchedInListOrderNotOnlyItsTarget) {
    for (bool stone_first : {true, false}) {
        g_objects.clear();
        AddTree(5000.0f, 1000.0f);  // the target
        if (stone_first) AddStone(1002.0f, 1036.0f);
        AddTree(1047.0f, 1000.0f);
        if (!stone_first) AddStone(1002.0f, 1036.0f);
        Rabbit rabbit(1000.0f, 1000.0f);
        rabbit.walker.move_ai = Walking(5000.0f, 1000.0f);
        rabbit.Update();
        // Index 0 is the far target, so index 1 is whichever of the two touching features was
        // added first. Both touch the candidate (1002, 1000): the stone is 36 below it and the
        // tree 45 to its right.
        const MapObject& entered = *g_objects[1];
        EXPECT_EQ(rabbit.x, entered.x) << stone_first;
        EXPECT_EQ(rabbit.y, entered.y) << stone_first;
        EXPECT_EQ(rabbit.direction, 3) << "the facing of the step, kept after the jump";
        const HideMoveAI& ai = rabbit.walker.move_ai;
        EXPECT_EQ(ai.mode, Mode::hide);
        EXPECT_EQ(ai.hide_x, entered.x);
        EXPECT_EQ(ai.hide_y, entered.y);
        EXPECT_EQ(ai.hide_until, g_now + 50000);
        EXPECT_EQ(PrintsAt(rabbit.trail, entered.x, entered.y), 1) << "the print is on the centre";
        g_now += 400;
        rabbit.Update();  // hiding: it stands, facing as it came, and piles its prints
        EXPECT_EQ(rabbit.x, entered.x);
        EXPECT_EQ(rabbit.direction, 3);
        EXPECT_EQ(PrintsAt(rabbit.trail, entered.x, entered.y), 2);
        EXPECT_EQ(rabbit.trail.back().direction, 3);
        // Puts the clock back, so that both orders are tried at the same time.
        g_now -= 400;
    }
}

TEST_F(HideMove, ContactNeedsTouchingAndIsTestedAtTheCandidateNotTheStart) {
    // At (1000, 1000) walking up: the candidate is (1000, 998). A tree 45 above it is touched;
    // a tree 44 below the start, and so 46 below the candidate, is not.
    for (float tree_y : {998.0f - 45.0f, 1000.0f + 44.0f}) {
        g_objects.clear();
        AddTree(1000.0f, tree_y);
        AddTree(5000.0f, 5000.0f);
        Rabbit rabbit(1000.0f, 1000.0f);
        rabbit.walker.move_ai = Walking(1000.0f, 0.0f);
        rabbit.Update();
        const bool touched = tree_y < 1000.0f;
        EXPECT_EQ(rabbit.y, touched ? tree_y : 998.0f) << tree_y;
        EXPECT_EQ(rabbit.direction, 0);
        EXPECT_EQ(rabbit.walker.move_ai.mode, touched ? Mode::hide : Mode::move);
    }
}

// Contact ignores features by their centre, not by identity, so the stone on the same spot is
// passed over like the tree. All ten steps of 2 end within 20 of that centre, well inside the
// reach of both (36 and 45); a check by identity would pull the rabbit back.
TEST_F(HideMove, ItWalksOutOfItsHidingPlaceAndOfAnythingStackedOnIt) {
    g_objects.clear();
    AddTree(1000.0f, 1000.0f);
    AddStone(1000.0f, 1000.0f);
    AddTree(1300.0f, 1000.0f);
    Rabbit rabbit(1000.0f, 1000.0f);
    HideMoveAI& ai = rabbit.walker.move_ai;
    ai.hide_x = 1000.0f;
    ai.hide_y = 1000.0f;
    ai.hide_until = g_now - 1;
    rabbit.Update();  // picks the only other feature
    EXPECT_EQ(ai.target_x, 1300.0f);
    for (int i = 0; i < 10; ++i) {
        g_now += 16;
        rabbit.Update();
    }
    EXPECT_EQ(rabbit.x, 1020.0f);
    EXPECT_EQ(ai.mode, Mode::move);
}

// Even standing still is tested for contact. The other tree, 40 away, is not the last hiding
// place, so it takes the rabbit in, and that makes the first tree eligible again. Each jump also
// sets a new hiding time, so the wait never runs out.
TEST_F(HideMove, TwoFeaturesInEachOthersReachPassItBackAndForthEveryFrameHidden) {
    g_objects.clear();
    AddTree(1000.0f, 1000.0f);
    AddTree(1040.0f, 1000.0f);  // 40 apart; a rabbit touches a tree at 45
    Rabbit rabbit(1000.0f, 1000.0f);
    HideMoveAI& ai = rabbit.walker.move_ai;
    ai.hide_x = 1000.0f;
    ai.hide_y = 1000.0f;
    ai.hide_until = g_now + 50000;
    for (int i = 1; i <= 6; ++i) {
        g_now += 16;
        rabbit.Update();
        const float expected = i % 2 ? 1040.0f : 1000.0f;
        EXPECT_EQ(rabbit.x, expected) << i;
        EXPECT_EQ(ai.hide_x, expected) << i;
        EXPECT_EQ(ai.hide_until, g_now + 50000) << i;
        EXPECT_EQ(ai.mode, Mode::hide);
    }
    // A player who comes near does not free it: each step of its flight still touches the
    // other feature, so it lands there instead.
    g_player.x = 1000.0f;
    // The player is 100 below the rabbit, so it flees up to (1000, 998). That point is about 40.05
    // from the other tree, within 45, and the rabbit lands on its centre.
    g_player.y = 1100.0f;
    for (int i = 1; i <= 4; ++i) {
        g_now += 16;
        rabbit.Update();
        EXPECT_EQ(rabbit.x, i % 2 ? 1040.0f : 1000.0f) << i;
        EXPECT_EQ(rabbit.y, 1000.0f) << i;
        EXPECT_EQ(rabbit.direction, 0) << "the flight's facing, up";
        EXPECT_EQ(ai.mode, Mode::hide);
    }
}

// The first step left ends at 998, which is 43 from the tree and within 45, so flight turns into
// hiding at once. On the next frame that tree is the last hiding place and no longer holds the
// rabbit.
TEST_F(HideMove, AFleeingAnimalThatRunsIntoAFeatureJumpsOntoItsCentre) {
    g_objects.clear();
    AddTree(955.0f, 1000.0f);  // 43 from the first step's end
    AddTree(5000.0f, 5000.0f);
    Rabbit rabbit(1000.0f, 1000.0f);
    g_player.x = 1100.0f;
    g_player.y = 1000.0f;
    rabbit.Update();
    EXPECT_EQ(rabbit.x, 955.0f);
    EXPECT_EQ(rabbit.direction, 1);
    EXPECT_EQ(rabbit.walker.move_ai.mode, Mode::hide);
    g_now += 16;
    rabbit.Update();  // the player is 145 away: on it goes, out of the tree
    EXPECT_EQ(rabbit.x, 953.0f);
    EXPECT_EQ(rabbit.walker.move_ai.mode, Mode::away);
}

using HideMoveDeathTest = HideMove;

// The player is far off, so flight does not answer first and the mode itself is reached. The
// pattern asks for the source name and the failed condition in the message.
TEST_F(HideMoveDeathTest, AModeOutsideTheEnumerationStopsTheProgram) {
    HideMoveAI ai;
    ai.mode = static_cast<Mode>(3);
    EXPECT_DEATH(ai.NextMove({1000.0f, 1000.0f}), "hidemove.*mode == Mode::hide");
}

// A default animal has to pick at once. The pick needs two features because the last hiding place
// is barred: if it were the only one, drawing again could never end.
TEST_F(HideMoveDeathTest, PickingATargetAmongFewerThanTwoFeaturesStopsTheProgram) {
    for (int n : {0, 1}) {
        g_objects.clear();
        if (n == 1) AddTree(3000.0f, 3000.0f);
        HideMoveAI ai;
        EXPECT_DEATH(ai.NextMove({1000.0f, 1000.0f}), "hidemove.*g_objects\\.size\\(\\) >= 2");
    }
    // A walker or a fleeing animal does not pick a target, so one feature is enough for it.
    HideMoveAI walking = Walking(3000.0f, 3000.0f);
    // One tree is left from the last round. The target is 2000 across and 2000 down, so the tie
    // gives a step right.
    EXPECT_TRUE(Is(walking.NextMove({1000.0f, 1000.0f}), 1, 0));
}

}  // namespace
