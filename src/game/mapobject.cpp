// SPDX-License-Identifier: MIT
#include "game/mapobject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/assets.h"
#include "game/feature_grid.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {
// The browser's library has no std::bit_cast.
uint32_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void DrawAt(const MapObject& f, int image, int dx, int dy) {
    DrawImage(static_cast<int>(f.x) + g_camera_x + dx, static_cast<int>(f.y) + g_camera_y + dy,
              image, true);
}
}  // namespace

void MapTree::Draw() const {
    DrawAt(*this, g_tree_image, -65, -145);
}
void Stone::Draw() const {
    DrawAt(*this, g_stone_image, -34, -71);
}
void Pipe::Draw() const {
    DrawAt(*this, g_pipe_image, -92, -112);
}

void Unsnow::Draw() const {
    const float cx = static_cast<float>(g_camera_x);
    const float cy = static_cast<float>(g_camera_y);
    DrawImageStretched(cx + x - radius, cy + y - radius, cx + x + radius, cy + y + radius,
                       g_unsnow_image, true);
    const SnowClumps clumps = SnowClumpsOn(radius, x, y);
    for (int i = 0; i < clumps.count; ++i) {
        const SnowClump& k = clumps.at[static_cast<size_t>(i)];
        DrawImage(static_cast<int>(std::floor(cx + x + k.dx)) - kSnowClumpCell / 2,
                  static_cast<int>(std::floor(cy + y + k.dy)) - kSnowClumpCell / 2,
                  g_snow_clump_cells[static_cast<size_t>(k.cell)], true);
    }
}

SnowClumps SnowClumpsOn(float radius, float x, float y) {
    // A lump reaches 15 pixels from its centre; the melt line wanders no nearer than 0.7 of the
    // radius, so lumps keep to 0.62 of it with their own size taken off.
    constexpr float kReach = 15;
    SnowClumps out;
    out.count = std::clamp(static_cast<int>(radius / 40), 0, kMaxSnowClumps);
    uint64_t h =
        (uint64_t{Bits(x)} << 32 | Bits(y)) ^ (uint64_t{Bits(radius)} * 0x9e3779b97f4a7c15ull);
    auto unit = [&h] {  // splitmix64: a fixed stream from the patch, nothing shared
        uint64_t z = (h += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<float>((z ^ (z >> 31)) >> 40) / static_cast<float>(1 << 24);
    };
    const float nearest = 0.15f * radius;
    const float farthest = std::max(nearest, 0.62f * radius - kReach);
    const float turn = 6.2831853f * unit();
    for (int i = 0; i < out.count; ++i) {
        // Spread round the patch, so lumps never pile up on one side.
        const float angle = turn + 6.2831853f * (static_cast<float>(i) + 0.7f * unit()) /
                                       static_cast<float>(out.count);
        const float d = nearest + (farthest - nearest) * std::sqrt(unit());
        out.at[static_cast<size_t>(i)] = {d * std::cos(angle), d * std::sin(angle),
                                          static_cast<int>(unit() * 4) & 3};
    }
    return out;
}

namespace {
bool CircleBlocks(const Circle& f, float cx, float cy, float r) {
    return WithinReach(cx, cy, f.x, f.y, static_cast<double>(f.radius) + static_cast<double>(r));
}

// The first feature in list order that blocks and passes `keep`, as an index into g_objects:
// from the grid's cells near the point when it is there, else by a scan of the whole list.
// Inline: most questions end at the grid's map of clear ground, before any call.
template <typename Keep>
[[gnu::always_inline]] inline int32_t FirstBlocker(const FeatureGrid* grid, float cx, float cy,
                                                   float r, Keep keep) {
    auto blocks = [&](const Circle& f) { return keep(f) && CircleBlocks(f, cx, cy, r); };
    if (grid) return grid->First(cx, cy, r, blocks);
    for (std::size_t i = 0; i < g_objects.size(); ++i) {
        const MapObject& f = *g_objects[i];
        if (blocks({f.x, f.y, f.radius})) return static_cast<int32_t>(i);
    }
    return -1;
}

const MapObject* Feature(int32_t i) {
    return i < 0 ? nullptr : g_objects[static_cast<std::size_t>(i)].get();
}

int32_t BlockerApartFrom(const FeatureGrid* grid, float cx, float cy, float r, float skip_x,
                         float skip_y) {
    return FirstBlocker(grid, cx, cy, r,
                        [&](const Circle& f) { return !(f.x == skip_x && f.y == skip_y); });
}

bool InPatch(const Circle& u, float px, float py) {
    return WithinReach(px, py, u.x, u.y, static_cast<double>(u.radius));
}

bool OnSoil(const FeatureGrid* grid, float px, float py) {
    if (grid)
        return grid->Covered(px, py) ||
               grid->First(px, py, 0.0f, [&](const Circle& u) { return InPatch(u, px, py); }) >= 0;
    for (const auto& u : g_unsnows)
        if (InPatch({u->x, u->y, u->radius}, px, py)) return true;
    return false;
}
}  // namespace

bool Blocks(const MapObject& feature, float cx, float cy, float r) {
    return CircleBlocks({feature.x, feature.y, feature.radius}, cx, cy, r);
}

const MapObject* FindBlocker(float cx, float cy, float r) {
    return Feature(FirstBlocker(SolidGrid(), cx, cy, r, [](const Circle&) { return true; }));
}

const MapObject* FindBlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y) {
    return Feature(BlockerApartFrom(SolidGrid(), cx, cy, r, skip_x, skip_y));
}

namespace {
// Out of line, so that a kept answer is given without saving what a question needs.
[[gnu::noinline]] const MapObject* AskApartFrom(const FeatureGrid* grid, float cx, float cy,
                                                float r, float skip_x, float skip_y,
                                                MapMemo& memo) {
    if (!grid) return Feature(BlockerApartFrom(nullptr, cx, cy, r, skip_x, skip_y));
    memo.Keep(grid->Serial(), cx, cy, r, skip_x, skip_y,
              BlockerApartFrom(grid, cx, cy, r, skip_x, skip_y));
    return Feature(memo.answer);
}
}  // namespace

// What a memo keeps comes from a grid only: a list changed since its build is scanned.
const MapObject* FindBlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y,
                                      MapMemo& memo) {
    const FeatureGrid* grid = SolidGrid();
    if (grid && memo.Holds(grid->Serial(), cx, cy, r, skip_x, skip_y)) return Feature(memo.answer);
    return AskApartFrom(grid, cx, cy, r, skip_x, skip_y, memo);
}

bool IsOnSoil(float px, float py) {
    return OnSoil(SoilGrid(), px, py);
}

bool IsOnSoil(float px, float py, MapMemo& memo) {
    const FeatureGrid* grid = SoilGrid();
    if (!grid) return OnSoil(nullptr, px, py);
    if (!memo.Holds(grid->Serial(), px, py, 0.0f, 0.0f, 0.0f))
        memo.Keep(grid->Serial(), px, py, 0.0f, 0.0f, 0.0f, OnSoil(grid, px, py) ? 1 : 0);
    return memo.answer == 1;
}
