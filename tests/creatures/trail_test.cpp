// SPDX-License-Identifier: MIT
// The trail rules every creature shares: where prints go, how they age, the step sound, drawing.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "creatures/charcter.h"
#include "creatures/chiken.h"
#include "creatures/creature_fixture.h"
#include "creatures/deer.h"
#include "creatures/mouse.h"
#include "creatures/player.h"
#include "creatures/rabbit.h"
#include "creatures/snake.h"
#include "creatures/wolf.h"

namespace {

// These tests run Update and DrawFootprints on the creatures and compare the trail, the sounds and
// the draw calls with what the shared rules give. Update drops expired prints, moves the creature,
// lays a print if it is on snow and the spacing has passed, and plays a step sound if it moved
// near the player. DrawFootprints only reads the trail, fading and placing each print. The clock,
// field, player and call trace are globals, so loops over several cases reset them first, and
// sounds still playing must be finished or they would mute the next case.
class Trail : public CreatureTest {};

// One row per creature class, with what sets its trail apart. The spacing is in milliseconds, and
// a print is due only once more than that has passed.
struct ClassCase {
    const char* name;
    std::function<std::unique_ptr<Charcter>()> make;  // at (1000, 1000)
    int32_t kind;
    int32_t spacing;
    const char* image;
    const char* snow;  // empty: silent
    const char* soil;
};

template <typename T>
std::unique_ptr<Charcter> At1000() {
    // if constexpr drops the untaken branch for each type, so Player is not asked for a
    // constructor taking a position; it is built without one and then placed.
    if constexpr (std::is_same_v<T, Player>) {
        auto p = std::make_unique<Player>();
        p->x = 1000.0f;
        p->y = 1000.0f;
        return p;
    } else {
        return std::make_unique<T>(1000.0f, 1000.0f);
    }
}

const ClassCase kClasses[] = {
    {"player", At1000<Player>, 0, 250, "image/footprint/player.png",
     "sound/footstep_player_snow.wav", "sound/footstep_player_soil.wav"},
    {"chicken", At1000<Chiken>, 1, 375, "image/footprint/chicken.png",
     "sound/footstep_animal_snow.wav", "sound/footstep_animal_soil.wav"},
    {"rabbit", At1000<Rabbit>, 2, 375, "image/footprint/rabbit.png",
     "sound/footstep_animal_snow.wav", "sound/footstep_animal_soil.wav"},
    {"mouse", At1000<Mouse>, 3, 125, "image/footprint/mouse.png",
     "sound/footstep_animal_snow_s.wav", "sound/footstep_animal_soil_s.wav"},
    {"deer", At1000<Deer>, 4, 375, "image/footprint/deer.png", "sound/footstep_animal_snow_l.wav",
     "sound/footstep_animal_soil_l.wav"},
    {"snake", At1000<Snake>, 5, 375, "image/footprint/snake.png", "", ""},
    {"wolf", At1000<Wolf>, 6, 375, "image/footprint/wolf.png", "sound/footstep_enemy_snow.wav",
     "sound/footstep_enemy_soil.wav"},
};

// Two far hiding places for the prey that need them; the player 200 away: close enough to be
// heard, too far to be fled from or seen. The player's own class walks right.
void FieldFor200() {
    // The loops call this for each case, because the fixture prepares the field only once per test
    // and trees, patches or prints would otherwise carry over.
    g_objects.clear();
    g_unsnows.clear();
    g_objects.push_back(std::make_unique<MapTree>(3000.0f, 3000.0f));
    g_objects.push_back(std::make_unique<MapTree>(3500.0f, 3000.0f));
    g_player.x = 1000.0f;
    g_player.y = 1200.0f;
    g_player.trail.clear();
}

TEST_F(Trail, EachClassLaysItsKindOnlyWhenStrictlyMoreThanItsSpacingHasPassed) {
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        FieldFor200();
        Hold({key::d});
        auto creature = c.make();
        g_now = kStart;
        creature->Update();
        // An empty trail has no newest print to wait for, so the very first frame lays one, even
        // for prey that have not moved yet.
        ASSERT_EQ(creature->trail.size(), 1u);
        const Footprint& first = creature->trail.back();
        EXPECT_EQ(first.expiry, kStart + 10000);
        EXPECT_EQ(first.kind, c.kind);
        EXPECT_EQ(first.x, creature->x);
        EXPECT_EQ(first.y, creature->y);
        EXPECT_EQ(first.direction, creature->direction);

        g_now = kStart + c.spacing;
        creature->Update();
        EXPECT_EQ(creature->trail.size(), 1u) << "exactly the spacing since the newest print";
        // For the player's spacing of 250 this is kStart + 251. The new expiry counts from the
        // frame that laid the print, not from the moment it became due.
        g_now = kStart + c.spacing + 1;
        creature->Update();
        ASSERT_EQ(creature->trail.size(), 2u) << "one ms more";
        EXPECT_EQ(creature->trail.back().expiry, g_now + 10000);
        EXPECT_EQ(creature->trail.back().x, creature->x);
    }
}

TEST_F(Trail, EachClassStepsWithItsSnowSoundAndOnSoilWithItsSoilSoundAndNoPrints) {
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        for (bool soil : {false, true}) {
            FieldFor200();
            if (soil) g_unsnows.push_back(std::make_unique<Unsnow>(100.0f, 1000.0f, 1000.0f));
            Hold({key::d});
            // Chicken and rabbit use the same sound files, so a step left sounding by one case
            // would silence the next.
            headless::FinishSounds();
            ClearTrace();
            auto creature = c.make();
            // Prey that hide stand still in their first frame; everyone moves in the second.
            g_now = kStart;
            creature->Update();
            g_now = kStart + 16;
            creature->Update();
            // Classes may step along either axis, so one changed coordinate is enough. Without a
            // move there would be no sound, and the sound check would fail for the wrong reason.
            ASSERT_FALSE(creature->x == 1000.0f && creature->y == 1000.0f);
            const std::string expected = soil ? c.soil : c.snow;
            if (expected.empty())
                EXPECT_TRUE(SoundsPlayed().empty());
            else
                EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{expected})
                    << "once: the second step finds it playing";
            EXPECT_EQ(creature->trail.empty(), soil);
        }
    }
}

TEST_F(Trail, EachClassDrawsWithItsOwnFootprintImage) {
    g_camera_x = 0;
    g_camera_y = 0;
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        ClearTrace();
        auto creature = c.make();
        // The kind 99 belongs to no class, which shows that the image is chosen by the creature
        // that draws, not by the print. Direction 1 picks the frame after the #.
        creature->trail.push_back({g_now + 10000, 100.0f, 200.0f, 1, 99});
        creature->DrawFootprints();
        const auto draws = Calls("DrawImage");
        ASSERT_EQ(draws.size(), 1u);
        // The image is drawn 25 px left of and above the print's point: 100 - 25 = 75 and 200 - 25
        // = 175.
        EXPECT_EQ(draws[0].args, "75 175 " + std::string(c.image) + "#1 1");
    }
}

TEST_F(Trail, StandingStillOnSnowLaysAPrintOnTheSpotEverySpacingButMakesNoSound) {
    g_player.x = 1000.0f;
    g_player.y = 1000.0f;
    Hold({});
    for (int i = 0; i < 8; ++i) {
        // One ms more than the player's spacing of 250, so each update lays a print. The eight
        // span 7 * 251 = 1757 ms, well within their 10 seconds, so none has expired at the count.
        g_now = kStart + i * 251;
        g_player.Update();
    }
    EXPECT_EQ(g_player.trail.size(), 8u);
    EXPECT_EQ(PrintsAt(g_player.trail, 1000.0f, 1000.0f), 8);
    EXPECT_TRUE(SoundsPlayed().empty());
}

TEST_F(Trail, APrintWhoseExpiryEqualsNowSurvivesAndGoesOneMsLater) {
    AddSoil(50.0f, 1000.0f, 1000.0f);  // the player lays no new prints here
    g_player.x = 1000.0f;
    g_player.y = 1000.0f;
    g_player.trail = {{11000, 1.0f, 1.0f, 0, 0}, {11000, 2.0f, 2.0f, 0, 0}, {11001, 3, 3, 0, 0}};
    Hold({});
    g_now = 11000;
    g_player.Update();
    EXPECT_EQ(g_player.trail.size(), 3u);
    // Both prints with expiry 11000 must go in this single update, which leaves the one that
    // expires at 11001.
    g_now = 11001;
    g_player.Update();
    ASSERT_EQ(g_player.trail.size(), 1u);
    EXPECT_EQ(g_player.trail.front().expiry, 11001);
    g_now = 11002;
    g_player.Update();
    EXPECT_TRUE(g_player.trail.empty());
}

TEST_F(Trail, APointExactlyOnAPatchRimIsSoil) {
    AddSoil(100.0f, 1000.0f, 1000.0f);
    Hold({});
    g_player.x = 1100.0f;  // exactly the radius away
    g_player.y = 1000.0f;
    g_player.Update();
    EXPECT_TRUE(g_player.trail.empty());
    g_player.x = 1060.0f;  // 6-8-10: on the rim diagonally
    g_player.y = 1080.0f;
    g_player.Update();
    EXPECT_TRUE(g_player.trail.empty());
    g_player.x = 1100.125f;  // the next representable step outward that is not rounded back
    g_player.y = 1000.0f;
    g_player.Update();
    // The clock has not moved during this test, but with an empty trail there is no spacing to
    // wait out, so the print comes at once.
    EXPECT_EQ(g_player.trail.size(), 1u);
}

// A chicken walking right at 2 px a frame: its prints stop at the first position on the patch
// and start again once it has crossed it.
TEST_F(Trail, AWalkerAcrossAPatchLeavesAGapExactlyWhereTheSoilIs) {
    AddSoil(10.0f, 1020.0f, 1000.0f);  // from 1010 to 1030 on the chicken's line, rims included
    Chiken chicken(1000.0f, 1000.0f);
    chicken.speed = 2.0f;
    chicken.direction = 3;
    chicken.next_turn_time = 1 << 30;
    // Steps of 400 ms exceed the spacing of 375, so only soil can leave a gap. Twenty of them take
    // 8 seconds, so the first print is still there at the end.
    for (int i = 0; i < 20; ++i) {
        g_now += 400;
        chicken.Update();
    }
    EXPECT_EQ(chicken.x, 1040.0f);
    std::vector<float> xs;
    for (const auto& f : chicken.trail) xs.push_back(f.x);
    // The eleven positions from 1010 to 1030 are missing, both rims included.
    EXPECT_EQ(xs, (std::vector<float>{1002, 1004, 1006, 1008, 1032, 1034, 1036, 1038, 1040}));
}

TEST_F(Trail, StepSoundOnlyWhenMovedAndStrictlyCloserThan300) {
    struct Case {
        const char* name;
        float speed;
        float player_y;  // the chicken ends its step at (1002, 1000) or stays at (1000, 1000)
        bool heard;
    };
    const Case cases[] = {
        {"exactly 300 below", 2.0f, 1300.0f, false},
        {"299.5 below", 2.0f, 1299.5f, true},
        {"exactly 300 above", 2.0f, 700.0f, false},
        {"did not move, 10 away", 0.0f, 1010.0f, false},
    };
    for (const auto& c : cases) {
        headless::FinishSounds();
        ClearTrace();
        Chiken chicken(1000.0f, 1000.0f);
        chicken.speed = c.speed;
        chicken.direction = 3;
        chicken.next_turn_time = 1 << 30;
        // The player stands at the x where the chicken's step ends, so the distance is purely
        // vertical and 1300 gives exactly 300, which is already too far.
        g_player.x = 1000.0f + c.speed;
        g_player.y = c.player_y;
        g_now += 1000;
        chicken.Update();
        EXPECT_EQ(SoundsPlayed().size(), c.heard ? 1u : 0u) << c.name;
        EXPECT_EQ(chicken.trail.size(), 1u) << c.name << ": a print either way";
    }
}

TEST_F(Trail, ASoundingClassHandleSilencesItsKinButNotOtherClasses) {
    AddTree(3000.0f, 3000.0f);
    AddTree(3500.0f, 3000.0f);
    g_player.x = 1000.0f;
    g_player.y = 1200.0f;
    Chiken chicken(1000.0f, 1000.0f);
    chicken.next_turn_time = 1 << 30;
    // Starts the walker in move mode, since prey that stand still in their first frame would make
    // no step sound.
    auto walking = [](auto& prey) {
        prey.walker.move_ai.mode = Mode::move;
        prey.walker.move_ai.target_x = 3000.0f;
        prey.walker.move_ai.target_y = 1000.0f;
    };
    Rabbit rabbit(1000.0f, 1010.0f);
    Mouse mouse(1000.0f, 1020.0f);
    walking(rabbit);
    walking(mouse);

    chicken.Update();
    rabbit.Update();  // the chicken's snow step is still sounding
    mouse.Update();
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"sound/footstep_animal_snow.wav",
                                                        "sound/footstep_animal_snow_s.wav"}));
    headless::FinishSounds();
    ClearTrace();
    // The order is reversed, so now the rabbit sounds and the chicken is muted. The clock has not
    // moved since the first round, so no new print is due: the step sound depends on moving, not
    // on laying a print.
    rabbit.Update();
    chicken.Update();
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"sound/footstep_animal_snow.wav"});
}

TEST_F(Trail, PrintsFadeOverTheirLastFiveSecondsWithTheKitClampingThePastOnes) {
    struct Case {
        int32_t left;
        int raw;      // what the trail asks for
        int clamped;  // what the kit applies
    };
    // The raw value is left * 255 / 5000, capped at 255 and cut toward zero: 4999 gives 254.9, so
    // 254, and -100 gives -5.1, so -5. Expired prints can be met here because drawing does not
    // remove them.
    const Case cases[] = {{10000, 255, 255}, {5000, 255, 255}, {4999, 254, 254}, {2500, 127, 127},
                          {1, 0, 0},         {0, 0, 0},        {-100, -5, 0}};
    g_now = 50000;
    for (const auto& c : cases) g_player.trail.push_back({g_now + c.left, 0.0f, 0.0f, 2, 0});
    g_player.DrawFootprints();
    const auto blends = Calls("SetBlend");
    const auto draws = Calls("DrawImage");
    // One SetBlend per print and a last one that turns blending off again, so later drawing is not
    // faded.
    ASSERT_EQ(blends.size(), std::size(cases) + 1);
    ASSERT_EQ(draws.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(blends[i].args, "alpha " + std::to_string(cases[i].raw)) << cases[i].left;
        EXPECT_EQ(draws[i].blend, 1);
        EXPECT_EQ(draws[i].opacity, cases[i].clamped) << cases[i].left;
    }
    EXPECT_EQ(blends.back().args, "none 255");
}

TEST_F(Trail, PrintsSitOnTheirTruncatedPointAndAnEmptyTrailStillEndsBlending) {
    g_camera_x = 10;
    g_camera_y = -20;
    g_player.trail.push_back({g_now + 9000, 100.9f, 200.9f, 3, 0});
    g_player.trail.push_back({g_now + 9000, -10.5f, -0.5f, 0, 0});  // toward zero, not down
    g_player.DrawFootprints();
    const auto draws = Calls("DrawImage");
    ASSERT_EQ(draws.size(), 2u);
    // The camera is added and the 25 px offset taken away: 100 + 10 - 25 = 85 and 200 - 20 - 25 =
    // 155.
    EXPECT_EQ(draws[0].args, "85 155 image/footprint/player.png#3 1");
    // -10.5 becomes -10, giving -10 + 10 - 25 = -25; rounding down would give -26. In the same way
    // -0.5 becomes 0 and gives -45, not -46.
    EXPECT_EQ(draws[1].args, "-25 -45 image/footprint/player.png#0 1");

    ClearTrace();
    Wolf wolf(0.0f, 0.0f);
    wolf.DrawFootprints();
    EXPECT_TRUE(Calls("DrawImage").empty());
    const auto blends = Calls("SetBlend");
    ASSERT_EQ(blends.size(), 1u);
    EXPECT_EQ(blends[0].args, "none 255");
}

TEST_F(Trail, ADiagonalTrailIsDrawnWithOneKindOfPrint) {
    // f is the print being drawn and before the one laid ahead of it. The offset between them
    // decides: 28 right and 28 up is diagonal and drawn as 0, while 50 right and 10 up keeps its
    // 3. Prints of another kind, or 200 px apart on each axis, do not count as neighbours.
    struct Case {
        Footprint before, f;
        int32_t drawn;
    };
    const Case cases[] = {
        // A walker's staircase up and to the right: whichever axis it stepped last, upright.
        {{0, 100, 100, 0, 4}, {0, 128, 72, 3, 4}, 0},
        {{0, 100, 100, 3, 4}, {0, 126, 75, 0, 4}, 0},
        // Down and to the left: facing down.
        {{0, 100, 100, 2, 4}, {0, 72, 128, 1, 4}, 2},
        // Mostly sideways, straight on, or neighbours of another trail: as laid.
        {{0, 100, 100, 3, 4}, {0, 150, 90, 3, 4}, 3},
        {{0, 100, 100, 1, 4}, {0, 44, 100, 1, 4}, 1},
        {{0, 100, 100, 3, 2}, {0, 128, 72, 3, 4}, 3},
        {{0, 100, 100, 3, 4}, {0, 300, -100, 3, 4}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawnDirection(c.f, &c.before), c.drawn) << c.f.x << "," << c.f.y;
        // Without an earlier print there is no offset to judge by, so the direction stays as laid.
        EXPECT_EQ(DrawnDirection(c.f, nullptr), c.f.direction);
    }
    // In the game: a deer's diagonal trail draws its first print as laid, the rest upright.
    Deer deer(0.0f, 0.0f);
    deer.trail.push_back({g_now + 9000, 100, 100, 3, Deer::kKind});
    deer.trail.push_back({g_now + 9000, 128, 72, 3, Deer::kKind});
    deer.trail.push_back({g_now + 9000, 156, 44, 0, Deer::kKind});
    deer.DrawFootprints();
    const auto draws = Calls("DrawImage");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_NE(draws[0].args.find("deer.png#3"), std::string::npos);
    // This print was laid facing 3 but lies 28 right and 28 up of the first, so it is drawn as 0
    // and matches the third.
    EXPECT_NE(draws[1].args.find("deer.png#0"), std::string::npos);
    EXPECT_NE(draws[2].args.find("deer.png#0"), std::string::npos);
}

}  // namespace
