// SPDX-License-Identifier: MIT
// Draws every picture of the game into a staging folder under its asset path.
//   frostmere_picturegen OUT_DIR [NAME_PART]
//   frostmere_picturegen --layout
// With NAME_PART only the pictures whose path contains it are drawn (for quick looks); with
// --layout nothing is written, and the screens' panels, texts and art are listed instead.
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalog.h"
#include "layout_log.h"
#include "screens.h"

namespace {

// One line per panel, text and piece of art of each screen, in device pixels.
int PrintLayouts() {
    using namespace pictures;
    const struct {
        const char* path;
        Surface (*draw)();
    } screens[] = {{"image/title.png", [] { return TitleScreen(); }},
                   {"image/how_to_play.png", HowToPlay},
                   {"image/options.png", OptionsScreen},
                   {"image/UI/result_UI.png", ResultScreen},
                   {"image/UI/UI.png", [] { return Frame(); }}};
    for (const auto& screen : screens) {
        LayoutLog log;
        StartLayoutLog(&log);
        screen.draw();
        StartLayoutLog(nullptr);
        std::printf("screen %s\n", screen.path);
        for (const Box& b : log.panels)
            std::printf("panel %.1f %.1f %.1f %.1f\n", b.x0, b.y0, b.x1, b.y1);
        for (const Box& b : log.art)
            std::printf("art %.1f %.1f %.1f %.1f\n", b.x0, b.y0, b.x1, b.y1);
        for (const LoggedText& t : log.texts)
            std::printf("text %.1f %.1f %.1f %.1f %.1f %.2f %s\n", t.ink.x0, t.ink.y0, t.ink.x1,
                        t.ink.y1, t.baseline, t.contrast, t.text.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--layout") return PrintLayouts();
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR [NAME_PART]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string only = argc == 3 ? argv[2] : "";
    for (const pictures::Entry& entry : pictures::Catalog()) {
        if (!only.empty() && std::string(entry.path).find(only) == std::string::npos) continue;
        const std::filesystem::path file = out / entry.path;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        if (!entry.draw().WritePng(file.string())) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
