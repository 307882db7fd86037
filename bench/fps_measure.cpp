// SPDX-License-Identifier: MIT
// How well PresentFrame keeps 60 frames a second, on whatever video driver SDL picks (run it
// under Xvfb with SDL_RENDER_VSYNC=0 to see the pacer alone). The kit prints the figures: frame
// rate, late frames, jitter, CPU a frame, memory, renderer. Judges nothing.
#include <algorithm>
#include <cstdlib>

#include "platform/assets/asset_source.h"
#include "platform/kit.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    setenv("FROSTMERE_FRAME_STATS", "1", 1);
    SetAssetSource(MakeFolderAssetSource("/nonexistent"));  // a bare window needs no assets
    SetLogOutput(false);
    SetScreenMode(800, 600, 32, 60);
    SetWindowTitle("Frostmere fps");
    SetWindowResizable(true, true);
    if (KitInit() != 0) return 1;
    for (int i = 0; i < frames && PumpMessages() == 0; ++i) {
        DrawCircle(400, 300, 50 + i % 50, MakeColor(255, 255, 255), true, 1);
        PresentFrame();
        ClearDrawTarget();
    }
    KitEnd();
    return 0;
}
