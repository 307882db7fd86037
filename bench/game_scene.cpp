// SPDX-License-Identifier: MIT
#include "game_scene.h"

#include <cstdlib>
#include <random>
#include <vector>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "creatures/mouse.h"
#include "game/state.h"
#include "game/update.h"
#include "game/world.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"

namespace {
int g_frame = 0;
// FROSTMERE_BENCH_SEED picks another world.
uint32_t BenchSeed() {
    const char* env = std::getenv("FROSTMERE_BENCH_SEED");
    return env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 10)) : 1;
}

// Which walking key the square holds at a frame: 60 frames each of right, down, left, up.
int SquareKey(int frame) {
    // Frame 130 gives 130 / 60 = 2, key a; frame 240 wraps round to d.
    static constexpr int kKeys[4] = {key::d, key::s, key::a, key::w};
    return kKeys[(frame / 60) % 4];
}
}  // namespace

void PlayFrame() {
    const bool headless = CurrentKitBackend() == KitBackend::headless;
    if (headless) {
        headless::ReleaseAllKeys();
        headless::SetKey(SquareKey(g_frame), true);
    }
    KeyInputData::Instance().Refresh();
    ++g_frame;
    // Worked out from the frame count, not added up, so that rounding does not pile up: frames 1,
    // 2 and 3 give 16, 33 and 50 ms.
    g_now = g_frame * 1000 / 60;
    UpdateGame();
    g_stunned = false;
}

void PlayedGame(int animals, int warm_up) {
    ResetGameState();
    g_scene = Scene::game;
    g_frame = 0;
    g_end_time = 1 << 30;
    GenerateWorld();
    // The same animals and the same start every run, so that runs compare.
    SeedRandom(BenchSeed());
    std::vector<std::unique_ptr<Animal>> all;
    for (int i = 0; i < animals / 56; ++i) {
        SpawnAnimals();
        // Ownership moves into all, leaving null pointers in g_animals until the whole list
        // replaces it below.
        for (auto& a : g_animals) all.push_back(std::move(a));
    }
    g_animals = std::move(all);
    for (int i = 0; i < warm_up; ++i) PlayFrame();
}

void CrowdedView() {
    PlayedGame(56, 0);
    g_now = 60000;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> offset(-200.0f, 200.0f);
    // k counts back from the newest print, so each older one is stamped spacing ms earlier and
    // lies 2 units further left: 27 prints at 375 ms span 9750 ms and 52 units. g_now has to be
    // set before the call.
    auto lay = [](Charcter& c, int count, int32_t spacing, int32_t kind) {
        c.trail.clear();
        for (int k = count - 1; k >= 0; --k)  // oldest first
            c.trail.push_back(
                {g_now + kFootprintLifeMs - k * spacing, c.x - 2.0f * k, c.y, k % 4, kind});
    };
    for (auto& a : g_animals) {
        a->x = g_player.x + offset(random);
        a->y = g_player.y + offset(random);
        if (a->footprint_kind == Mouse::kKind)
            lay(*a, 80, 125, a->footprint_kind);
        else
            lay(*a, 27, 375, a->footprint_kind);
    }
    lay(g_player, 40, 250, 0);
    // A player at x 1000 gives -775; added to world x, that puts the player at 225 and the animals
    // between 25 and 425.
    g_camera_x = 225 - static_cast<int32_t>(g_player.x);
    g_camera_y = 225 - static_cast<int32_t>(g_player.y);
}
