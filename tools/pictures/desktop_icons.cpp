// SPDX-License-Identifier: MIT
// The desktop's icons of the game, in the hicolor theme's layout:
//   frostmere_icongen OUT_DIR NAME
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for each size and OUT_DIR/scalable/apps/NAME.svg.
// The window's own icon is the same picture (screens.cpp): a wolf's paw on a tile of snow; the
// pixel sizes are drawn at their size, the scalable one with a smooth snow gradient.
#include <cairo-svg.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "canvas.h"
#include "screens.h"

namespace {

using namespace pictures;

constexpr double kArt = 128;  // the scalable icon's size in pixels
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

bool WriteSvg(const std::filesystem::path& file) {
    cairo_surface_t* svg = cairo_svg_surface_create(file.c_str(), kArt, kArt);
    // Points would make a 128 pt icon; the theme reads the size in pixels.
    cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(svg);
    DrawIcon(cr, kArt, false);
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    const bool ok = cairo_surface_status(svg) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(svg);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR NAME\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    std::error_code ec;
    for (int size : kSizes) {
        const std::string px = std::to_string(size);
        const std::filesystem::path file = out / (px + "x" + px) / "apps" / (name + ".png");
        std::filesystem::create_directories(file.parent_path(), ec);
        Surface icon(size, size);
        {
            Pen cr(icon);
            DrawIcon(cr, size, true);
        }
        if (!icon.WritePng(file.string())) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const std::filesystem::path svg = out / "scalable" / "apps" / (name + ".svg");
    std::filesystem::create_directories(svg.parent_path(), ec);
    if (!WriteSvg(svg)) {
        std::fprintf(stderr, "cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}
