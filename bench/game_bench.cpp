// The game's own cost on the headless kit: UpdateGame per frame as the animals multiply, and one
// DrawGame of the most crowded view. Headless drawing does no pixels, so DrawGame here is what
// the game and the kit's front spend before a backend draws anything.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "app/assets.h"
#include "cpu_reporter.h"
#include "game/draw.h"
#include "game/state.h"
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
    if (us.count("DrawGameHeadless/crowded:0") && us.count("DrawGameHeadless/crowded:1"))
        std::printf("DrawGame, headless: %.2f us a frame in play, %.2f us crowded\n",
                    us.at("DrawGameHeadless/crowded:0"), us.at("DrawGameHeadless/crowded:1"));
    KitEnd();
    return 0;
}
