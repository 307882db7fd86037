// How many frames a second PresentFrame lets through, on whatever video driver SDL picks
// (run it under Xvfb with SDL_RENDER_VSYNC=0 to see the pacer alone). Prints figures; judges
// nothing.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/assets/asset_source.h"
#include "platform/kit.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    SetAssetSource(MakeFolderAssetSource("/nonexistent"));  // a bare window needs no assets
    SetLogOutput(false);
    SetScreenMode(800, 600, 32, 60);
    SetWindowTitle("Frostmere fps");
    SetWindowResizable(true, true);
    if (KitInit() != 0) return 1;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto start = last;
    double shortest = 1e9, longest = 0;
    for (int i = 0; i < frames && PumpMessages() == 0; ++i) {
        DrawCircle(400, 300, 50 + i % 50, MakeColor(255, 255, 255), true, 1);
        PresentFrame();
        ClearDrawTarget();
        const auto now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        if (i == 0) continue;  // the first frame also waits for the window to show
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);
    }
    const double seconds = std::chrono::duration<double>(last - start).count();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle())), &info);
    std::printf("%d frames in %.3f s: %.2f fps (frame %.2f..%.2f ms; video %s, renderer %s%s)\n",
                frames, seconds, frames / seconds, shortest, longest, SDL_GetCurrentVideoDriver(),
                info.name ? info.name : "?",
                info.flags & SDL_RENDERER_PRESENTVSYNC ? ", vsync" : ", no vsync");
    KitEnd();
    return 0;
}
