// SPDX-License-Identifier: MIT
// A whole game frame on SDL's software renderer (clear, DrawGame of the most crowded view,
// present) beside a bare frame (clear, one full-screen copy, present), in the same run and
// window, unpaced. SDL's dummy video driver unless the caller chose another.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/assets.h"
#include "cpu_reporter.h"
#include "game/draw.h"
#include "game/state.h"
#include "game_scene.h"
#include "platform/assets/asset_source.h"
#include "platform/compose/kernels.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr double kFrameBudgetUs = 1e6 / 60.0;

void BareFrame(benchmark::State& state) {
    for (auto _ : state) {
        ClearDrawTarget();
        DrawImage(0, 0, g_title_image, false);
        PresentFrame();
    }
}
BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond);

// The game drawn and shown, frame after frame.
void GameFrames(benchmark::State& state) {
    for (auto _ : state) {
        ClearDrawTarget();
        DrawGame();
        PresentFrame();
    }
}

// Arg 1: the most crowded view; arg 0: a game after 700 frames of play, most animals elsewhere.
void GameFrame(benchmark::State& state) {
    if (state.range(0))
        CrowdedView();
    else
        PlayedGame(56, 700);
    GameFrames(state);
}
BENCHMARK(GameFrame)->ArgName("crowded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The crowded view with each build of the compositor's row loops, in one process (where the
// pictures land in memory moves the figures between processes).
void CrowdedFrameKernels(benchmark::State& state) {
    static const char* const kBuilds[] = {"plain", "sse2", "avx2", "avx512"};
    const char* build = kBuilds[state.range(0)];
    const char* before = compose::ActiveKernels().name;
    if (!compose::UseKernels(build)) {
        state.SkipWithError("not on this processor");
        return;
    }
    state.SetLabel(build);
    CrowdedView();
    GameFrames(state);
    compose::UseKernels(before);
}
BENCHMARK(CrowdedFrameKernels)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The game in play with every trail emptied: the frame's cost without its footprints.
void GameFrameWithoutPrints(benchmark::State& state) {
    PlayedGame(56, 700);
    g_player.trail.clear();
    for (auto& a : g_animals) a->trail.clear();
    g_footprints.clear();
    GameFrames(state);
}
BENCHMARK(GameFrameWithoutPrints)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The generated assets, as the archive is packed from them.
    const bool staged = std::filesystem::exists(FROSTMERE_BENCH_STAGING "/image/title.png");
    if (staged) SetAssetSource(MakeFolderAssetSource(FROSTMERE_BENCH_STAGING));
    SetLogOutput(false);
    SetScreenMode(800, 600, 32, 60);
    SetWindowResizable(true, true);
    SetFramePacing(false);
    if (KitInit() != 0) return 1;
    LoadAssets();
    // Pictures decode on a worker after the first frame: all are in before anything is timed.
    while (sdl_probe::PicturesDecoding() > 0) PresentFrame();
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("assets", staged ? FROSTMERE_BENCH_STAGING : "none (blank)");
    CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& us = reporter.us;
    const std::pair<const char*, const char*> frames[] = {{"GameFrame/crowded:0", "game in play"},
                                                          {"GameFrame/crowded:1", "crowded view"}};
    for (const auto& [name, label] : frames) {
        if (!us.count("BareFrame") || !us.count(name)) continue;
        const double frame = us.at(name), bare = us.at("BareFrame");
        std::printf("software renderer, %s: %.0f us, %.1f %% of a 60 Hz frame", label, frame,
                    100.0 * frame / kFrameBudgetUs);
        // The compositor's bare frame redraws nothing: a ratio to it says nothing.
        if (bare >= 1.0)
            std::printf("; a bare frame's %.0f us: x%.2f\n", bare, frame / bare);
        else
            std::printf("; a bare frame redraws nothing here (%.1f us)\n", bare);
    }
    KitEnd();
    return staged ? 0 : 1;
}
