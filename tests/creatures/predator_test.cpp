// SPDX-License-Identifier: MIT
// Snakes and wolves: prowling, spotting the player or its trail, the hunt and its end, blocking.
#include "creatures/predator.h"

#include <cmath>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "creatures/creature_fixture.h"
#include "creatures/snake.h"
#include "creatures/wolf.h"

namespace {

// Checks how snakes and wolves search, hunt and give up. The two helpers they rely on come first:
// the choice of a heading and the search for the player's prints. A typed suite then runs the same
// tests on both classes, and two last tests cover the wolf's pace and step sound. A predator
// prowls in hide, hunts in move and backs off in away, with mode_until as the deadline of each.
// The clock, player, trail and random seed are globals, set by each test before Update.
class PredatorHelpers : public CreatureTest {};

// Step and facing must agree: 0 is up, 1 left, 2 down and 3 right. A target 9.5 across and 10 down
// is approached downwards, one 10 and 10 away horizontally, and one at the same point gives a step
// right.
TEST_F(PredatorHelpers, HeadTowardGoesAlongTheLongerAxisTiesHorizontal) {
    struct Case {
        float dx, dy;  // target minus position
        float vx, vy;
        int32_t direction;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 3},     {10, 10, 1, 0, 3},   {-10, -10, -1, 0, 1}, {-10, 10, -1, 0, 1},
        {10, -10, 1, 0, 3},  {0, 10, 0, 1, 2},    {0, -10, 0, -1, 0},   {3, -10, 0, -1, 0},
        {-11, 10, -1, 0, 1}, {9.5f, 10, 0, 1, 2}, {-0.5f, 0, -1, 0, 1},
    };
    for (const auto& c : cases) {
        const Heading h = HeadToward({1000.0f, 1000.0f}, {1000.0f + c.dx, 1000.0f + c.dy});
        EXPECT_EQ(h.step.x, c.vx) << c.dx << "," << c.dy;
        EXPECT_EQ(h.step.y, c.vy) << c.dx << "," << c.dy;
        EXPECT_EQ(h.direction, c.direction) << c.dx << "," << c.dy;
    }
}

// While the trail stands still a predator far from all of it is answered without a scan: the
// answers are a scan's, right at the edge of the search too.
TEST_F(PredatorHelpers, AStillTrailGivesTheSameFindsAsAScan) {
    const Position prints[] = {{1000.0f, 1000.0f}, {1030.0f, 1010.0f}, {1060.0f, 990.0f}};
    for (const Position& p : prints) g_player.trail.push_back({g_now + 5000, p.x, p.y, 0, 0});
    // The points lie on both sides of the search's edge. (1000, 840) is a special one: its height
    // is just 150 above the topmost print, but the nearest print is 160 away, so closeness to the
    // trail as a whole must not pass for a find. The last two check that a huge coordinate and one
    // that is not a number get the scan's answer too.
    const Vec2 asked[] = {
        {1210.0f, 990.0f},                           // exactly 150 right of the rightmost
        {std::nextafter(1210.0f, 2000.0f), 990.0f},  // a hair beyond
        {850.0f, 1000.0f},
        {849.0f, 1000.0f},
        {1030.0f, 1160.0f},
        {1030.0f, 1161.0f},
        {1000.0f, 840.0f},
        {1000.0f, 839.9f},
        {5000.0f, 5000.0f},
        {-1e30f, 1000.0f},
        {std::nanf(""), 1000.0f},
    };
    for (const Vec2& at : asked) {
        const Position scanned = FindPlayerFootprint(at, 150.0f);
        // Set only around the second search, so that the first is a plain scan to compare with.
        // The trail does not change while it holds.
        PlayerTrailStandsStill(true);
        const Position still = FindPlayerFootprint(at, 150.0f);
        // Taken back before the next plain scan, and before later tests change the trail.
        PlayerTrailStandsStill(false);
        EXPECT_EQ(still.x, scanned.x) << at.x << ", " << at.y;
        EXPECT_EQ(still.y, scanned.y) << at.x << ", " << at.y;
    }
    // Both answers occur, or the table shows nothing.
    EXPECT_EQ(FindPlayerFootprint({1210.0f, 990.0f}, 150.0f).x, 1060.0f);
    EXPECT_EQ(FindPlayerFootprint({849.0f, 1000.0f}, 150.0f).x, -1.0f);
}

TEST_F(PredatorHelpers, FindPlayerFootprintTakesTheNewestWithin150) {
    auto find = [] { return FindPlayerFootprint({1000.0f, 1000.0f}, 150.0f); };
    // Prints added here all have the same expiry, so only their place in the list tells which is
    // newest: the back is the newest end.
    auto print = [](float x, float y) { g_player.trail.push_back({g_now + 5000, x, y, 0, 0}); };
    Position p = find();
    // A pair of -1 is the answer for no print found.
    EXPECT_EQ(p.x, -1.0f);
    EXPECT_EQ(p.y, -1.0f);

    print(1090.01f, 1120.0f);  // just beyond
    p = find();
    EXPECT_EQ(p.x, -1.0f);
    EXPECT_EQ(p.y, -1.0f);

    print(1090.0f, 1120.0f);  // exactly 150
    print(5000.0f, 5000.0f);  // the newest is far: the next newer one counts
    p = find();
    EXPECT_EQ(p.x, 1090.0f);
    EXPECT_EQ(p.y, 1120.0f);

    // Put at the front, this print is the oldest. It is only 1 away, yet the one at 150 still
    // wins: within reach, age decides and distance does not.
    g_player.trail.push_front({g_now, 1001.0f, 1000.0f, 0, 0});  // nearer, but older
    p = find();
    EXPECT_EQ(p.x, 1090.0f);

    print(910.0f, 880.0f);  // also exactly 150, and newer still
    p = find();
    EXPECT_EQ(p.x, 910.0f);
    EXPECT_EQ(p.y, 880.0f);
}

// The same behaviour in both classes; only the numbers differ.
template <typename T>
class PredatorTest : public CreatureTest {
protected:
    // The numbers below follow from this one switch, so each test body can serve both classes.
    static constexpr bool kWolf = std::is_same_v<T, Wolf>;
    static constexpr float kRun = kWolf ? 3.3f : 2.7f;
    // The snake has a single pace for prowling and hunting; only the wolf speeds up and slows
    // down.
    static constexpr float kProwl = kWolf ? 1.7f : 2.7f;
    static constexpr int32_t kChase = kWolf ? 25000 : 20000;

    // A predator at (1000, 1000) prowling with its next turn far off, facing `direction`.
    static T Prowling(int32_t direction) {
        // Keeps the starting mode, which is prowling. With the deadline far off no random turn is
        // due, so the facing given here lasts until something is found or blocks the way.
        T p(1000.0f, 1000.0f);
        p.mode_until = g_now + 100000;
        p.direction = direction;
        return p;
    }
    static void PlayerAt(float x, float y) {
        g_player.x = x;
        g_player.y = y;
    }
};

using Classes = ::testing::Types<Snake, Wolf>;
class ClassNames {
public:
    template <typename T>
    static std::string GetName(int) {
        // Puts the class name into the test's name, where the framework would otherwise show only
        // an index.
        return std::is_same_v<T, Wolf> ? "Wolf" : "Snake";
    }
};
TYPED_TEST_SUITE(PredatorTest, Classes, ClassNames);

// The fixture is a template, so its members must be reached through this-> in the typed tests. The
// deadline of -1 is already past on the test clock, which is what makes a new predator turn in its
// first frame if it finds nothing.
TYPED_TEST(PredatorTest, StartsProwlingWithItsConstants) {
    const TypeParam p(1000.0f, 1000.0f);
    EXPECT_EQ(p.radius, 20.0f);
    EXPECT_EQ(p.footprint_kind, this->kWolf ? 6 : 5);
    EXPECT_EQ(p.Score(), this->kWolf ? -800 : -1000);
    EXPECT_TRUE(p.enemy);
    EXPECT_EQ(p.direction, 2);
    EXPECT_EQ(p.mode, Mode::hide);
    EXPECT_EQ(p.mode_until, -1);
    EXPECT_EQ(p.sight_radius, 100.0f);
    EXPECT_EQ(p.chase_duration, this->kChase);
    EXPECT_EQ(p.speed, this->kProwl);
    EXPECT_TRUE(p.trail.empty());
}

// 60 across and 80 down is exactly 100, the edge of its sight. The longer axis is down, and the
// turn, the new pace and the step all happen in the frame of the sighting.
TYPED_TEST(PredatorTest, APlayerExactly100AwayIsSeenAndHunted) {
    TypeParam p = this->Prowling(0);
    this->PlayerAt(1060.0f, 1080.0f);
    p.Update();
    EXPECT_EQ(p.mode, Mode::move);
    EXPECT_EQ(p.mode_until, g_now + this->kChase);
    EXPECT_EQ(p.direction, 2);
    EXPECT_EQ(p.x, 1000.0f);
    EXPECT_EQ(p.y, 1000.0f + this->kRun) << "already at the hunting pace";
}

// Nothing is found and the turn is not due, so the predator keeps its facing, deadline and
// prowling pace.
TYPED_TEST(PredatorTest, APlayerJustBeyond100WithNoTrailIsIgnored) {
    TypeParam p = this->Prowling(0);
    const int32_t turn = p.mode_until;
    this->PlayerAt(1100.01f, 1000.0f);
    p.Update();
    EXPECT_EQ(p.mode, Mode::hide);
    EXPECT_EQ(p.mode_until, turn);
    EXPECT_EQ(p.direction, 0);
    EXPECT_EQ(p.y, 1000.0f - this->kProwl);
}

// The older print is 1 to the right and the newer one exactly 150 below. Going down shows that the
// newer one is followed, though it is farther off.
TYPED_TEST(PredatorTest, APlayerPrintWithin150StartsAHuntTowardTheNewestSuchPrint) {
    TypeParam p = this->Prowling(1);
    this->PlayerAt(5000.0f, 5000.0f);
    g_player.trail.push_back({g_now + 1000, 1001.0f, 1000.0f, 0, 0});
    g_player.trail.push_back({g_now + 2000, 1000.0f, 1150.0f, 0, 0});
    p.Update();
    EXPECT_EQ(p.mode, Mode::move);
    EXPECT_EQ(p.mode_until, g_now + this->kChase);
    EXPECT_EQ(p.direction, 2);
    EXPECT_EQ(p.y, 1000.0f + this->kRun);
}

// Seeing the player again renews the heading but not the deadline, so a hunt ends on time even
// with the player in plain view.
TYPED_TEST(PredatorTest, ARunningHuntKeepsTheLimitItStartedWith) {
    TypeParam p = this->Prowling(0);
    p.mode = Mode::move;
    p.mode_until = g_now + 500;
    this->PlayerAt(1050.0f, 1000.0f);
    p.Update();
    EXPECT_EQ(p.mode_until, g_now + 500);
    EXPECT_EQ(p.direction, 3);
}

// The facing is the opposite of the one that leads to the player, with the same tie rule. A player
// at (50, 50) lies to the right by the tie, so it faces left; one at (0, 0) counts as right too.
// The player's true position is used even far out of sight, as at (300, 100). This frame only
// turns: there is no step and no sound, but a print is laid.
TYPED_TEST(PredatorTest, AtTheEndOfAHuntItStandsAndTurnsAwayAlongTheDominantAxis) {
    struct Case {
        float dx, dy;  // the player relative to the predator
        int32_t direction;
    };
    const Case cases[] = {{50, 50, 1},  {-50, -50, 3}, {-50, 50, 3},  {50, -50, 1}, {10, 50, 0},
                          {10, -50, 2}, {0, 0, 1},     {300, 100, 1}, {-1, -300, 2}};
    for (const auto& c : cases) {
        TypeParam p = this->Prowling(0);
        p.mode = Mode::move;
        p.mode_until = g_now - 1;
        this->PlayerAt(1000.0f + c.dx, 1000.0f + c.dy);
        headless::FinishSounds();
        ClearTrace();
        p.Update();
        EXPECT_EQ(p.x, 1000.0f) << c.dx << "," << c.dy;
        EXPECT_EQ(p.y, 1000.0f) << c.dx << "," << c.dy;
        EXPECT_EQ(p.direction, c.direction) << c.dx << "," << c.dy;
        EXPECT_EQ(p.mode, Mode::away);
        EXPECT_EQ(p.mode_until, g_now + 2000);
        EXPECT_TRUE(this->SoundsPlayed().empty());
        EXPECT_EQ(p.trail.size(), 1u);
    }
}

TYPED_TEST(PredatorTest, ItBacksOffForTwoSecondsWhateverThePlayerDoesThenHuntsAgain) {
    TypeParam p = this->Prowling(0);
    p.mode = Mode::move;
    p.mode_until = g_now - 1;
    this->PlayerAt(1050.0f, 1050.0f);
    const int32_t t0 = g_now;
    p.Update();
    ASSERT_EQ(p.direction, 1);
    float x = 1000.0f;
    // At exactly 2000 the deadline is reached but not passed, so both frames still back off, at
    // the hunting pace.
    for (int32_t t : {t0 + 1000, t0 + 2000}) {
        g_now = t;
        this->PlayerAt(p.x + 10.0f, p.y);  // even right beside it
        p.Update();
        x -= this->kRun;
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.direction, 1);
        EXPECT_EQ(p.mode, Mode::away);
    }
    // This frame only ends the retreat: it does not look for the player, although it is near. It
    // moves on in the old direction, already at the prowling pace.
    g_now = t0 + 2001;  // over: prowling again, still this frame on its way
    p.Update();
    x -= this->kProwl;
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.mode, Mode::hide);
    EXPECT_EQ(p.mode_until, -1);
    g_now += 16;
    p.Update();  // the player 10 + 2 steps to the right is seen at once
    EXPECT_EQ(p.mode, Mode::move);
    EXPECT_EQ(p.mode_until, g_now + this->kChase);
    EXPECT_EQ(p.direction, 3);
}

// Losing the track starts prowling with a deadline of 1000 instead of 2000, and the facing is
// kept. At exactly 1000 nothing is drawn yet; at 1001 one draw picks the facing, and the next turn
// is due at 1001 + 2000 = 3001.
TYPED_TEST(PredatorTest, ALostTrackGoesStraightForOneSecondThenTurnsAtRandom) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        TypeParam p = this->Prowling(3);
        p.mode = Mode::move;
        p.mode_until = g_now + 10000;
        this->PlayerAt(5000.0f, 5000.0f);
        const int32_t t0 = g_now;
        SeedRandom(seed);
        KitRandom mirror(seed);
        p.Update();
        EXPECT_EQ(p.mode, Mode::hide);
        EXPECT_EQ(p.mode_until, t0 + 1000);
        EXPECT_EQ(p.x, 1000.0f + this->kProwl) << "at the prowling pace already";
        EXPECT_EQ(p.speed, this->kProwl);
        g_now = t0 + 1000;
        p.Update();
        EXPECT_EQ(p.direction, 3);
        this->ExpectSameDraws(mirror);

        // The comparison just made used up numbers of both generators, so both start again from
        // the seed.
        SeedRandom(seed);
        mirror.Seed(seed);
        g_now = t0 + 1001;
        const float x = p.x;
        const float y = p.y;
        p.Update();
        const int32_t turned = this->TurnFor(mirror.UpTo(3));
        EXPECT_EQ(p.direction, turned);
        EXPECT_EQ(p.mode_until, t0 + 3001);
        EXPECT_EQ(p.x, x + this->kProwl * DirectionX(turned));
        EXPECT_EQ(p.y, y + this->kProwl * DirectionY(turned));
        this->ExpectSameDraws(mirror);
        // Puts the clock back, so that every seed starts from the same time.
        g_now = t0;
    }
}

// The first deadline is long past, so the first frame already turns, with one draw. The next turn
// waits until more than 2000 have gone by: none at 2000, one at 2001, which moves the deadline to
// 4001.
TYPED_TEST(PredatorTest, ANewPredatorThatFindsNothingTurnsAtOnceThenEveryTwoSeconds) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        TypeParam p(1000.0f, 1000.0f);
        SeedRandom(seed);
        KitRandom mirror(seed);
        const int32_t t0 = g_now;
        p.Update();
        const int32_t first = this->TurnFor(mirror.UpTo(3));
        EXPECT_EQ(p.direction, first);
        EXPECT_EQ(p.mode_until, t0 + 2000);
        EXPECT_EQ(p.mode, Mode::hide);
        g_now = t0 + 2000;
        p.Update();
        EXPECT_EQ(p.direction, first);
        this->ExpectSameDraws(mirror);
        SeedRandom(seed);
        mirror.Seed(seed);
        g_now = t0 + 2001;
        p.Update();
        EXPECT_EQ(p.direction, this->TurnFor(mirror.UpTo(3)));
        EXPECT_EQ(p.mode_until, t0 + 4001);
        this->ExpectSameDraws(mirror);
        g_now = t0;
    }
}

// Prowling right into a tree: it stays and faces anything but right, drawing until it does.
TYPED_TEST(PredatorTest, ABlockedPredatorStaysAndTurnsToAnotherDirection) {
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        g_objects.clear();
        // The next point is 44 from the tree and touches it at 45. The start is farther off than
        // that (45.7 for the wolf, 46.7 for the snake), so only the step is refused.
        this->AddTree(1000.0f + this->kProwl + 44.0f, 1000.0f);
        TypeParam p = this->Prowling(3);
        this->PlayerAt(1000.0f, 1250.0f);  // near enough to hear, too far to be seen
        headless::FinishSounds();
        ClearTrace();
        SeedRandom(seed);
        KitRandom mirror(seed);
        int32_t expected;
        // Right was the refused direction, so a draw that gives 3 is thrown away and made again.
        // Each such draw must be matched by the mirror.
        do expected = this->TurnFor(mirror.UpTo(3));
        while (expected == 3);
        seen.insert(expected);
        p.Update();
        EXPECT_EQ(p.x, 1000.0f);
        EXPECT_EQ(p.y, 1000.0f);
        EXPECT_EQ(p.direction, expected) << seed;
        EXPECT_TRUE(this->SoundsPlayed().empty()) << "a blocked step is silent";
        EXPECT_EQ(p.trail.size(), 1u);
        this->ExpectSameDraws(mirror);
    }
    // Over all the seeds each of the other three directions must turn up, so the choice is not
    // tied to one of them.
    EXPECT_EQ(seen.size(), 3u);
}

// Standing in a tree when its hunt ends: the refused point is its own, so any facing will do.
TYPED_TEST(PredatorTest, ABlockedPredatorThatStoodStillTakesTheFirstDraw) {
    std::set<int32_t> seen;
    // Runs at least 8 seeds and goes on until all four facings have been seen. The limit at the
    // end of the loop makes the test fail, and not run forever, if one of them never comes.
    for (uint32_t seed = 1; seen.size() < 4 || seed <= 8; ++seed) {
        g_objects.clear();
        this->AddTree(1000.0f, 1000.0f);
        TypeParam p = this->Prowling(0);
        p.mode = Mode::move;
        p.mode_until = g_now - 1;
        SeedRandom(seed);
        KitRandom mirror(seed);
        const int32_t expected = this->TurnFor(mirror.UpTo(3));
        seen.insert(expected);
        // The end of the hunt first turns the predator away from the player. Its own point is then
        // refused, and the draw replaces that facing, while the retreat itself stays in force.
        p.Update();
        EXPECT_EQ(p.x, 1000.0f);
        EXPECT_EQ(p.y, 1000.0f);
        EXPECT_EQ(p.direction, expected) << seed;
        EXPECT_EQ(p.mode, Mode::away);
        this->ExpectSameDraws(mirror);
        ASSERT_LT(seed, 200u);
    }
}

TYPED_TEST(PredatorTest, AnUnknownModeStopsTheProgramNamingItsSource) {
    // Each class must report from its own source, so the pattern begins with the name that belongs
    // to it.
    const std::string pattern =
        std::string(this->kWolf ? "wolf" : "snake") + ".*mode == Mode::away";
    for (int bad : {3, -1}) {
        TypeParam p(1000.0f, 1000.0f);
        p.mode = static_cast<Mode>(bad);
        EXPECT_DEATH(p.Update(), pattern);
    }
}

class WolfSteps : public CreatureTest {};

// The player is 80 away, so the first step is already 3.3. Then neither the player nor a print is
// in reach, and the same frame goes back to 1.7, still heading right: 1000 + 3.3 + 1.7.
TEST_F(WolfSteps, TheWolfRunsInTheFrameItSpotsThePlayerAndSlowsInTheFrameItLosesIt) {
    Wolf wolf(1000.0f, 1000.0f);
    wolf.mode_until = g_now + 100000;
    wolf.direction = 0;
    g_player.x = 1080.0f;
    g_player.y = 1000.0f;
    wolf.Update();
    EXPECT_EQ(wolf.x, 1000.0f + 3.3f);
    EXPECT_EQ(wolf.speed, 3.3f);

    g_player.x = 5000.0f;
    g_now += 16;
    wolf.Update();
    EXPECT_EQ(wolf.mode, Mode::hide);
    EXPECT_EQ(wolf.x, 1000.0f + 3.3f + 1.7f);
    EXPECT_EQ(wolf.speed, 1.7f);
}

TEST_F(WolfSteps, WolvesShareOneStepSoundAndSnakesHaveNone) {
    g_player.x = 1000.0f;
    g_player.y = 1250.0f;
    // Takes either class. The player is at least 250 from the spots used here, too far to be seen,
    // so all three go on walking up.
    auto prowling = [](auto& p, float x) {
        p.x = x;
        p.y = 1000.0f;
        p.direction = 0;
        p.mode_until = g_now + 100000;
    };
    Wolf a(0, 0), b(0, 0);
    Snake snake(0, 0);
    prowling(a, 1000.0f);
    prowling(b, 1100.0f);
    prowling(snake, 900.0f);
    a.Update();
    b.Update();
    snake.Update();
    // Both have moved, so their silence does not come from a refused step.
    EXPECT_EQ(b.y, 1000.0f - 1.7f);
    EXPECT_EQ(snake.y, 1000.0f - 2.7f);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"sound/footstep_enemy_snow.wav"});
    headless::FinishSounds();
    ClearTrace();
    // The other wolf goes first this time: whichever steps first starts the shared sound, and the
    // second does not start it again.
    b.Update();
    a.Update();
    snake.Update();
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"sound/footstep_enemy_snow.wav"});
}

}  // namespace
