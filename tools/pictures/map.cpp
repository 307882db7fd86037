// SPDX-License-Identifier: MIT
// The mini-map: the fixed world as the game itself generates it, one pixel per 40 world pixels.
//   frostmere_mapgen OUT_FILE
// The world comes from the game's own code, so the map cannot drift from what is played.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "canvas.h"
#include "game/mapobject.h"
#include "game/state.h"
#include "game/world.h"
#include "layout.h"
#include "platform/assets/asset_source.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;

// The kit invents every picture and sound here: an empty source spares KitInit the search for
// the game's data and its "no game data" line in every build.
class NoAssets final : public AssetSource {
public:
    std::optional<AssetBytes> Read(const std::string&) const override { return std::nullopt; }
};

// The world as the first game of a run sees it: player still at (0, 0), so no feature is
// pushed away from the start.
void BuildWorld() {
    ChooseKitBackend(KitBackend::headless);
    headless::SetVirtualAssets(true);
    SetAssetSource(std::make_unique<NoAssets>());
    KitInit();
    g_player.x = 0;
    g_player.y = 0;
    GenerateWorld();
}

double M(float world) {
    return world / kWorldPerMapPixel;
}

Surface DrawMap() {
    Surface map(kMapSize, kMapSize);
    Pen cr(map);
    const double s = kMapSize;
    // Snow, a little bluer toward the bottom right, mostly opaque so the field shows faintly.
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, s, s);
    cairo_pattern_add_color_stop_rgba(ground, 0, 0.86, 0.91, 0.97, 0.9);
    cairo_pattern_add_color_stop_rgba(ground, 1, 0.74, 0.81, 0.91, 0.9);
    cairo_rectangle(cr, 0, 0, s, s);
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    // Where things can be: the field starts 250 world pixels in from the top and the left.
    const double field = 250 / kWorldPerMapPixel;
    cairo_rectangle(cr, field + 0.5, field + 0.5, s - field - 1.5, s - field - 1.5);
    SetColour(cr, Hex(0x8ea3c0, 0.8));
    cairo_set_line_width(cr, 1);
    const double dash[] = {2, 2};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);

    for (const auto& patch : g_unsnows) {
        cairo_arc(cr, M(patch->x), M(patch->y), std::max(1.0, M(patch->radius)), 0, 2 * kPi);
        SetColour(cr, Hex(0x7a5a3c, 0.9));
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0x4e3827, 0.9));
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
    for (const auto& feature : g_objects) {
        const double x = M(feature->x);
        const double y = M(feature->y);
        if (dynamic_cast<const MapTree*>(feature.get())) {
            // A little fir: a triangle over a dot of trunk.
            cairo_move_to(cr, x, y - 3.2);
            cairo_line_to(cr, x + 2.4, y + 1.2);
            cairo_line_to(cr, x - 2.4, y + 1.2);
            cairo_close_path(cr);
            SetColour(cr, Hex(0x1f4a2f));
            cairo_fill(cr);
        } else if (dynamic_cast<const Stone*>(feature.get())) {
            cairo_arc(cr, x, y, 1.6, 0, 2 * kPi);
            SetColour(cr, Hex(0x4f5560));
            cairo_fill(cr);
        } else {
            cairo_rectangle(cr, x - 2.5, y - 1.2, 5, 2.4);
            SetColour(cr, Hex(0x2c3038));
            cairo_fill(cr);
        }
    }
    // A thin frame so the map reads as a panel over the field.
    cairo_rectangle(cr, 0.5, 0.5, s - 1, s - 1);
    SetColour(cr, Hex(0x1d2b45));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, 1.5, s - 3, s - 3);
    SetColour(cr, Hex(0xffffff, 0.6));
    cairo_stroke(cr);
    return map;
}

}  // namespace
}  // namespace pictures

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_FILE\n", argv[0]);
        return 2;
    }
    pictures::BuildWorld();
    const std::filesystem::path file = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const bool written = pictures::DrawMap().WritePng(file.string());
    KitEnd();
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
