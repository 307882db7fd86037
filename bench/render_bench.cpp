// SPDX-License-Identifier: MIT
// What one frame costs on SDL's software renderer: the title picture (800 x 600) next to a bare
// frame, and a HUD line redrawn unchanged against one that changes every frame. Unpaced, on
// SDL's dummy video driver unless the caller chose another.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/assets/asset_source.h"
#include "platform/kit.h"

namespace {

int g_title = -1;
int g_font = -1;
std::string g_title_from;

// The generated title when the asset tools have made it, else a gradient of the same size.
class BenchAssets final : public AssetSource {
public:
    std::optional<AssetBytes> Read(const std::string& path) const override {
        const std::filesystem::path staged = std::filesystem::path(FROSTMERE_BENCH_STAGING) / path;
        if (std::filesystem::exists(staged))
            return MakeFolderAssetSource(FROSTMERE_BENCH_STAGING)->Read(path);
        if (path != "image/title.png") return std::nullopt;
        return MadeTitle();
    }

private:
    static AssetBytes MadeTitle() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < 600; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 800; ++x)
                row[x] = 0xFF000000u | static_cast<Uint32>(x * 255 / 800) << 16 |
                         static_cast<Uint32>(y * 255 / 600) << 8 | 0xC0;
        }
        AssetBytes out(800 * 600 * 5);
        SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
        IMG_SavePNG_RW(s, rw, 0);
        out.resize(static_cast<size_t>(SDL_RWtell(rw)));
        SDL_RWclose(rw);
        SDL_FreeSurface(s);
        return out;
    }
};

void BareFrame(benchmark::State& state) {
    for (auto _ : state) {
        ClearDrawTarget();
        PresentFrame();
    }
}
BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond);

void TitleFrame(benchmark::State& state) {
    state.SetLabel(g_title_from);
    for (auto _ : state) {
        ClearDrawTarget();
        DrawImage(0, 0, g_title, true);
        PresentFrame();
    }
}
BENCHMARK(TitleFrame)->Unit(benchmark::kMicrosecond);

// The HUD redraws its score every frame; unchanged, it comes from the text cache.
void HudTextUnchanged(benchmark::State& state) {
    for (auto _ : state) {
        ClearDrawTarget();
        DrawTextFormatted(600, 525, MakeColor(231, 202, 75), g_font, "%05d", 1200);
        PresentFrame();
    }
}
BENCHMARK(HudTextUnchanged)->Unit(benchmark::kMicrosecond);

void HudTextChanging(benchmark::State& state) {
    int score = 0;
    for (auto _ : state) {
        ClearDrawTarget();
        DrawTextFormatted(600, 525, MakeColor(231, 202, 75), g_font, "%05d", ++score % 100000);
        PresentFrame();
    }
}
BENCHMARK(HudTextChanging)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetAssetSource(std::make_unique<BenchAssets>());
    SetLogOutput(false);
    SetScreenMode(800, 600, 32, 60);
    SetWindowResizable(true, true);
    SetFramePacing(false);
    if (KitInit() != 0) return 1;
    g_title = LoadImageFile("image/title.png");
    g_font = CreateFontToHandle("ＭＳ 明朝", 50, 2);
    g_title_from =
        std::filesystem::exists(std::filesystem::path(FROSTMERE_BENCH_STAGING) / "image/title.png")
            ? "generated title.png"
            : "gradient made here";
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("video", SDL_GetCurrentVideoDriver());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle())), &info);
    benchmark::AddCustomContext("renderer", info.name ? info.name : "?");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KitEnd();
    return g_title >= 0 && g_font >= 0 ? 0 : 1;
}
