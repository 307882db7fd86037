// SPDX-License-Identifier: MIT
// The game's own cost on the headless kit: UpdateGame per frame as the animals multiply, and one
// DrawGame of the most crowded view. Headless drawing does no pixels, so DrawGame here is what
// the game and the kit's front spend before a backend draws anything.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "app/assets.h"
#include "cpu_reporter.h"
#include "creatures/chiken.h"
#include "creatures/deer.h"
#include "creatures/mouse.h"
#include "creatures/rabbit.h"
#include "creatures/snake.h"
#include "creatures/wolf.h"
#include "game/draw.h"
#include "game/feature_grid.h"
#include "game/state.h"
#include "game/world.h"
#include "game_scene.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"

namespace {

void UpdateGameFrame(benchmark::State& state) {
    const int animals = static_cast<int>(state.range(0));
    PlayedGame(animals, 700);  // past ten seconds: every trail at its full length
    for (auto _ : state) PlayFrame();
    state.SetComplexityN(animals);
    state.counters["animals"] = static_cast<double>(g_animals.size());
}
BENCHMARK(UpdateGameFrame)
    ->Arg(56)
    ->Arg(112)
    ->Arg(280)
    ->Arg(560)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// A world `scale` times the game's: that much more area (each side x sqrt(scale)), map features,
// soil patches and animals, laid out at the game's densities and shares by a fixed seed. The
// game's own map stays what it is; only this benchmark builds the larger ones.
void ScaledWorld(int scale) {
    PlayedGame(56, 0);  // the game's state, the kit's generator seeded; then replace the world
    std::mt19937 random(12345);
    const float side = 3750.0f * std::sqrt(static_cast<float>(scale));
    std::uniform_real_distribution<float> field(250.0f, 250.0f + side);
    std::uniform_int_distribution<int> draw(0, 3), patch(10, 310), share(0, 99);
    g_objects.clear();
    g_unsnows.clear();
    g_animals.clear();
    for (int i = 0; i < 50 * scale; ++i) {  // three draws in four give a feature, as in the game
        const float x = field(random), y = field(random);
        switch (draw(random)) {
            case 0:
                g_objects.push_back(std::make_unique<MapTree>(x, y));
                break;
            case 1:
                g_objects.push_back(std::make_unique<Stone>(x, y));
                break;
            case 2:
                g_objects.push_back(std::make_unique<Pipe>(x, y));
                break;
            default:
                break;
        }
    }
    for (int i = 0; i < 10 * scale; ++i) {
        const float x = field(random), y = field(random);
        g_unsnows.push_back(std::make_unique<Unsnow>(static_cast<float>(patch(random)), x, y));
    }
    BuildFeatureGrid();  // as GenerateWorld does for the game's map
    g_player.x = g_player.y = 250.0f + side / 2.0f;
    auto away = [&] {  // as RandomFreePosition(250): outside the square around the player
        for (;;) {
            const float x = field(random), y = field(random);
            if (std::fabs(x - g_player.x) > 250.0f || std::fabs(y - g_player.y) > 250.0f)
                return Position{x, y};
        }
    };
    auto prey = [](int r) {  // rabbits 28 %, deer 16 %, mice 28 %, chickens 28 %, as at a spawn
        if (r < 28) return Rabbit::kKind;
        if (r < 44) return Deer::kKind;
        return r < 72 ? Mouse::kKind : Chiken::kKind;
    };
    for (int i = 0; i < scale; ++i) {
        for (int k = 0; k < 50; ++k) {
            const int r = share(random);
            const Position p = away();
            g_animals.push_back(MakeAnimal(prey(r), p.x, p.y));
        }
        for (int k = 0; k < 6; ++k) {
            const Position p = away();
            g_animals.push_back(MakeAnimal(k % 2 == 0 ? Snake::kKind : Wolf::kKind, p.x, p.y));
        }
    }
    for (int i = 0; i < 700; ++i) PlayFrame();  // every trail at its full length
}

// UpdateGame in worlds x1, x10 and x100 (area, features, soil, animals): linear in the animals.
void UpdateGameWorld(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    ScaledWorld(scale);
    for (auto _ : state) PlayFrame();
    state.counters["animals"] = static_cast<double>(g_animals.size());
    state.counters["features"] = static_cast<double>(g_objects.size());
    state.counters["patches"] = static_cast<double>(g_unsnows.size());
}
BENCHMARK(UpdateGameWorld)->ArgName("x")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Arg 1: the most crowded view; arg 0: a game after 700 frames of play, most animals elsewhere.
void DrawGameHeadless(benchmark::State& state) {
    if (state.range(0))
        CrowdedView();
    else
        PlayedGame(56, 700);
    std::size_t prints = g_player.trail.size() + g_footprints.size();
    for (const auto& a : g_animals) prints += a->trail.size();
    for (auto _ : state) DrawGame();
    state.counters["prints"] = static_cast<double>(prints);
}
BENCHMARK(DrawGameHeadless)->ArgName("crowded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ChooseKitBackend(KitBackend::headless);
    headless::SetVirtualAssets(true);
    KitInit();
    LoadAssets();
    benchmark::Initialize(&argc, argv);
    CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& us = reporter.us;
    if (us.count("UpdateGameFrame/56") && us.count("UpdateGameFrame/560"))
        std::printf("UpdateGame: %.2f us a frame with 56 animals, %.2f us with 560 (x%.1f)\n",
                    us.at("UpdateGameFrame/56"), us.at("UpdateGameFrame/560"),
                    us.at("UpdateGameFrame/560") / us.at("UpdateGameFrame/56"));
    if (us.count("UpdateGameWorld/x:1") && us.count("UpdateGameWorld/x:10") &&
        us.count("UpdateGameWorld/x:100"))
        std::printf(
            "UpdateGame, worlds x1 / x10 / x100: %.2f / %.2f / %.2f us a frame (x%.1f, x%.1f)\n",
            us.at("UpdateGameWorld/x:1"), us.at("UpdateGameWorld/x:10"),
            us.at("UpdateGameWorld/x:100"),
            us.at("UpdateGameWorld/x:10") / us.at("UpdateGameWorld/x:1"),
            us.at("UpdateGameWorld/x:100") / us.at("UpdateGameWorld/x:1"));
    if (us.count("DrawGameHeadless/crowded:0") && us.count("DrawGameHeadless/crowded:1"))
        std::printf("DrawGame, headless: %.2f us a frame in play, %.2f us crowded\n",
                    us.at("DrawGameHeadless/crowded:0"), us.at("DrawGameHeadless/crowded:1"));
    KitEnd();
    return 0;
}
