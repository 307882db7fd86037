// SPDX-License-Identifier: MIT
// Creature tests: a fresh game on the headless kit with every start-up asset loaded, so that the
// trace names each sound and footprint image; an empty field; the player out of the way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "game/feature_grid.h"
#include "game/mapobject.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "platform/random.h"
#include "support/headless_fixture.h"

class CreatureTest : public HeadlessTest {
protected:
    static constexpr int32_t kStart = 100000;  // a clock well past every -1 deadline

    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
        ClearTrace();
        g_now = kStart;
        g_player.x = 0.0f;  // far from every creature unless a test moves it
        g_player.y = 0.0f;
    }

    // Each feature placed is indexed at once, so that the creatures find it through the grid
    // as in a game.
    static void AddTree(float x, float y) { Place(g_objects, std::make_unique<MapTree>(x, y)); }
    static void AddStone(float x, float y) { Place(g_objects, std::make_unique<Stone>(x, y)); }
    static void AddPipe(float x, float y) { Place(g_objects, std::make_unique<Pipe>(x, y)); }
    static void AddSoil(float radius, float x, float y) {
        Place(g_unsnows, std::make_unique<Unsnow>(radius, x, y));
    }
    template <typename List, typename Feature>
    static void Place(List& list, Feature feature) {
        list.push_back(std::move(feature));
        BuildFeatureGrid();
    }

    // Holds exactly these keys for the next frame.
    static void Hold(const std::vector<int>& keys) {
        headless::ReleaseAllKeys();
        for (int k : keys) headless::SetKey(k, true);
        KeyInputData::Instance().Refresh();
    }

    // The sound of every PlaySound since the last ClearTrace, in order.
    static std::vector<std::string> SoundsPlayed() {
        std::vector<std::string> names;
        for (const auto& c : Calls("PlaySound"))
            names.push_back(c.args.substr(0, c.args.find(' ')));
        return names;
    }

    // Prints of a trail lying exactly on (x, y).
    template <typename Trail>
    static int PrintsAt(const Trail& trail, float x, float y) {
        int n = 0;
        for (const auto& f : trail)
            if (f.x == x && f.y == y) ++n;
        return n;
    }

    // The facing that a random turn gives for the draw r = RandomUpTo(3).
    static int32_t TurnFor(int32_t r) {
        static constexpr int32_t kTurns[4] = {2, 1, 3, 0};
        return kTurns[r];
    }

    // The kit's generator has made exactly as many draws as `mirror`, seeded alike.
    static void ExpectSameDraws(KitRandom& mirror) {
        for (int i = 0; i < 3; ++i) ASSERT_EQ(RandomUpTo(0x7ffffffe), mirror.UpTo(0x7ffffffe));
    }
};
