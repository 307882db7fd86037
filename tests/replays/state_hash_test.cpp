// SPDX-License-Identifier: MIT
#include "game/state_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "creatures/chiken.h"
#include "creatures/deer.h"
#include "creatures/mouse.h"
#include "creatures/rabbit.h"
#include "creatures/snake.h"
#include "creatures/wolf.h"
#include "game/state.h"
#include "platform/kit.h"
#include "support/headless_fixture.h"

namespace {

// Checks that the game state hash depends on the state's values and tells different states apart.
// Both tests work on the game's globals: Build fills them with one fixed game, and HashGameState
// then reads them. The change table edits that game in place and finds its animals by their
// position in g_animals, so Build and the table must be altered together.
class StateHash : public HeadlessTest {
protected:
    // A small game in progress, built the same way every time.
    static void Build() {
        ResetGameState();
        g_now = 5000;
        g_end_time = 120000;
        g_score = 600;
        g_catch_counts[2] = 1;
        g_player.x = 2000.0f;
        g_player.y = 2000.0f;
        g_player.trail.push_back({14000, 2000.0f, 1990.0f, 2, 0});
        // The order of these pushes is a contract with the change table: 0 rabbit, 1 wolf, 2
        // chicken, 3 mouse, 4 deer, 5 snake. A new animal belongs at the end.
        g_animals.push_back(std::make_unique<Rabbit>(1000.0f, 1200.0f));
        // back() is still the rabbit here; after the next push the print would land in the wolf's
        // trail.
        g_animals.back()->trail.push_back({13000, 1000.0f, 1190.0f, 0, Rabbit::kKind});
        g_animals.push_back(std::make_unique<Wolf>(3000.0f, 800.0f));
        g_animals.push_back(std::make_unique<Chiken>(1500.0f, 900.0f));
        g_animals.push_back(std::make_unique<Mouse>(1600.0f, 900.0f));
        g_animals.push_back(std::make_unique<Deer>(1700.0f, 900.0f));
        g_animals.push_back(std::make_unique<Snake>(1800.0f, 900.0f));
        // Whatever was drawn before this line, the generator goes on from seed 77.
        SeedRandom(77);
        g_footprints.push_back({9000, 500.0f, 600.0f, 3, Rabbit::kKind});
        g_objects.push_back(std::make_unique<MapTree>(700.0f, 700.0f));
        g_unsnows.push_back(std::make_unique<Unsnow>(40.0f, 1500.0f, 1500.0f));
    }
    template <typename T>
    static T& As(std::size_t i) {
        // A wrong index or kind throws, from at() or from the cast to a reference, so a reordered
        // Build fails the test instead of changing the wrong animal.
        return dynamic_cast<T&>(*g_animals.at(i));
    }
    // For the kinds that keep their mind in a walker, here rabbit, mouse and deer; wolf, chicken
    // and snake are reached through As.
    template <typename T>
    static AIWalker& Walker(std::size_t i) {
        return As<T>(i).walker;
    }
};

TEST_F(StateHash, SameStateSameHash) {
    Build();
    const uint64_t first = HashGameState();
    // The animals and features are allocated anew, possibly at other addresses, so a hash that
    // took in pointers could differ here.
    Build();
    EXPECT_EQ(HashGameState(), first);
}

// Every part of the state that play changes reaches the hash, each in its own way.
TEST_F(StateHash, EveryPartOfTheStateCounts) {
    // Each change must leave a value other than the one Build sets: the soil patch goes from
    // radius 40 to 41, for example.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"clock", [] { g_now += 1; }},
        {"end time", [] { g_end_time += 1; }},
        {"score", [] { g_score += 1; }},
        {"catch counter", [] { g_catch_counts[3] += 1; }},
        {"stun", [] { g_stunned = true; }},
        {"stun end", [] { g_stun_end = 6000; }},
        {"camera", [] { g_camera_x += 1; }},
        {"player x by one ulp", [] { g_player.x = std::nextafter(g_player.x, 3000.0f); }},
        {"player facing", [] { g_player.direction = 0; }},
        {"player print", [] { g_player.trail.front().expiry += 1; }},
        {"player print lost", [] { g_player.trail.clear(); }},
        {"animal moved", [] { g_animals[0]->y += 0.5f; }},
        {"animal print", [] { g_animals[0]->trail.front().direction = 1; }},
        {"animal print moved to the field",
         [] {
             // The print itself stays the same and only its owner changes, so the hash must tell
             // the lists apart. The copy comes first because clear() destroys the original.
             g_footprints.push_back(g_animals[0]->trail.front());
             g_animals[0]->trail.clear();
         }},
        {"animals swapped", [] { std::swap(g_animals[0], g_animals[1]); }},
        {"animal replaced by another kind",
         [] { g_animals[0] = std::make_unique<Wolf>(1000.0f, 1200.0f); }},
        {"field print", [] { g_footprints.front().kind = 3; }},
        {"feature", [] { g_objects[0] = std::make_unique<Stone>(700.0f, 700.0f); }},
        {"soil patch", [] { g_unsnows[0]->radius = 41.0f; }},
        {"player speed", [] { g_player.speed = 2.0f; }},
        {"prey mode", [] { Walker<Rabbit>(0).move_ai.mode = Mode::move; }},
        {"prey hides until", [] { Walker<Rabbit>(0).move_ai.hide_until = 9000; }},
        {"prey hiding place", [] { Walker<Rabbit>(0).move_ai.hide_x = 700.0f; }},
        {"prey target", [] { Walker<Rabbit>(0).move_ai.target_y = 700.0f; }},
        {"prey flee radius", [] { Walker<Rabbit>(0).move_ai.flee_radius = 151.0f; }},
        {"prey hiding time", [] { Walker<Rabbit>(0).move_ai.hide_duration = 1; }},
        {"prey speed", [] { Walker<Rabbit>(0).speed = 1.0f; }},
        {"mouse mind", [] { Walker<Mouse>(3).move_ai.mode = Mode::away; }},
        {"deer mind", [] { Walker<Deer>(4).move_ai.target_x = 5.0f; }},
        {"chicken turn time", [] { As<Chiken>(2).next_turn_time = 100; }},
        {"chicken speed", [] { As<Chiken>(2).speed = 2.0f; }},
        {"wolf mode", [] { As<Wolf>(1).mode = Mode::move; }},
        {"wolf mode until", [] { As<Wolf>(1).mode_until = 7000; }},
        {"wolf speed", [] { As<Wolf>(1).speed = Wolf::kRunSpeed; }},
        {"wolf sight", [] { As<Wolf>(1).sight_radius = 120.0f; }},
        {"wolf chase time", [] { As<Wolf>(1).chase_duration = 1; }},
        {"snake mode", [] { As<Snake>(5).mode = Mode::away; }},
        {"generator drawn from", [] { RandomUpTo(10); }},
        {"generator seeded", [] { SeedRandom(78); }},
    };
    Build();
    // Starts with the unchanged game's hash, so a change that the hash misses fails as a
    // duplicate.
    std::set<uint64_t> seen{HashGameState()};
    for (const auto& [name, change] : changes) {
        // Undoes the previous change, so each hash differs from the base by one change alone.
        Build();
        change();
        // insert() reports false for a hash already seen, so two changes that give the same hash
        // fail too, under the later one's name.
        EXPECT_TRUE(seen.insert(HashGameState()).second) << name;
    }
}

}  // namespace
