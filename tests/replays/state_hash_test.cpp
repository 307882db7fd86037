// SPDX-License-Identifier: MIT
#include "game/state_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "creatures/rabbit.h"
#include "creatures/wolf.h"
#include "game/state.h"
#include "support/headless_fixture.h"

namespace {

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
        g_animals.push_back(std::make_unique<Rabbit>(1000.0f, 1200.0f));
        g_animals.back()->trail.push_back({13000, 1000.0f, 1190.0f, 0, Rabbit::kKind});
        g_animals.push_back(std::make_unique<Wolf>(3000.0f, 800.0f));
        g_footprints.push_back({9000, 500.0f, 600.0f, 3, Rabbit::kKind});
        g_objects.push_back(std::make_unique<MapTree>(700.0f, 700.0f));
        g_unsnows.push_back(std::make_unique<Unsnow>(40.0f, 1500.0f, 1500.0f));
    }
};

TEST_F(StateHash, SameStateSameHash) {
    Build();
    const uint64_t first = HashGameState();
    Build();
    EXPECT_EQ(HashGameState(), first);
}

// Every part of the state that play changes reaches the hash, each in its own way.
TEST_F(StateHash, EveryPartOfTheStateCounts) {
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
             g_footprints.push_back(g_animals[0]->trail.front());
             g_animals[0]->trail.clear();
         }},
        {"animals swapped", [] { std::swap(g_animals[0], g_animals[1]); }},
        {"animal replaced by another kind",
         [] { g_animals[0] = std::make_unique<Wolf>(1000.0f, 1200.0f); }},
        {"field print", [] { g_footprints.front().kind = 3; }},
        {"feature", [] { g_objects[0] = std::make_unique<Stone>(700.0f, 700.0f); }},
        {"soil patch", [] { g_unsnows[0]->radius = 41.0f; }},
    };
    Build();
    std::set<uint64_t> seen{HashGameState()};
    for (const auto& [name, change] : changes) {
        Build();
        change();
        EXPECT_TRUE(seen.insert(HashGameState()).second) << name;
    }
}

}  // namespace
