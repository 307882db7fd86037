// SPDX-License-Identifier: MIT
// The desktop's icons of the game, in the hicolor theme's layout:
//   frostmere_icongen OUT_DIR NAME
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for each size and OUT_DIR/scalable/apps/NAME.svg.
// The window's own icon (screens.cpp) is the same picture: a wolf's paw on a tile of snow.
#include <cairo-svg.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "canvas.h"
#include "footprints.h"
#include "scenery.h"
#include "ui.h"

namespace {

using namespace pictures;

constexpr double kArt = 128;  // the picture is laid out on 128 units and scaled
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

// The tile: snow noise for the pixel sizes, a smooth snow gradient for the scalable one (noise
// would be a picture inside the drawing).
void DrawIcon(cairo_t* cr, double size, bool noise) {
    cairo_scale(cr, size / kArt, size / kArt);
    RoundedRect(cr, 3, 3, kArt - 6, kArt - 6, 22);
    cairo_save(cr);
    cairo_clip(cr);
    if (noise) {
        const int pixels = static_cast<int>(size) < 64 ? 128 : static_cast<int>(size);
        PaintImage(cr, SnowField(pixels, pixels, 77), 0, 0, kArt / pixels);
    } else {
        cairo_pattern_t* snow = cairo_pattern_create_linear(0, 0, kArt, kArt);
        cairo_pattern_add_color_stop_rgb(snow, 0, 0.97, 0.98, 1.0);
        cairo_pattern_add_color_stop_rgb(snow, 1, 0.84, 0.89, 0.96);
        cairo_set_source(cr, snow);
        cairo_paint(cr);
        cairo_pattern_destroy(snow);
    }
    // A wolf's paw, flat and dark, with a pale shadow: it reads as a print even at 16 pixels.
    cairo_translate(cr, kArt / 2 - 62, kArt / 2 - 64);
    cairo_scale(cr, 2.5, 2.5);
    cairo_translate(cr, 0.8, 1.2);
    SetColour(cr, Hex(0x9fb2cc));
    DrawPrintShape(cr, Track::wolf);
    cairo_translate(cr, -0.8, -1.2);
    SetColour(cr, Hex(0x24406c));
    DrawPrintShape(cr, Track::wolf);
    cairo_restore(cr);
    RoundedRect(cr, 3, 3, kArt - 6, kArt - 6, 22);
    SetColour(cr, Hex(0x1b2a47));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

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
