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

// The grid's answer to `question`, from the memo when it holds the same question (compared as
// numbers: a NaN is never the same) from the same grid.
template <typename Ask>
int32_t Remembered(const FeatureGrid& grid, MapMemo* memo, const float (&question)[5], Ask ask) {
    if (!memo) return ask();
    const float* q = memo->question;
    if (memo->grid == grid.Serial() && q[0] == question[0] && q[1] == question[1] &&
        q[2] == question[2] && q[3] == question[3] && q[4] == question[4])
        return memo->answer;
    memo->grid = grid.Serial();
    for (int i = 0; i < 5; ++i) memo->question[i] = question[i];
    memo->answer = ask();
    return memo->answer;
}

// The first feature in list order that blocks and passes `keep`: from the grid's cells near
// the point when it is there, else by a scan of the whole list.
template <typename Keep>
const MapObject* FirstBlocker(float cx, float cy, float r, MapMemo* memo,
                              const float (&question)[5], Keep keep) {
    auto blocks = [&](const Circle& f) { return keep(f) && CircleBlocks(f, cx, cy, r); };
    if (const FeatureGrid* grid = SolidGrid()) {
        const int32_t i =
            Remembered(*grid, memo, question, [&] { return grid->First(cx, cy, r, blocks); });
        return i < 0 ? nullptr : g_objects[static_cast<std::size_t>(i)].get();
    }
    for (const auto& f : g_objects)
        if (blocks({f->x, f->y, f->radius})) return f.get();
    return nullptr;
}

bool InPatch(const Circle& u, float px, float py) {
    return WithinReach(px, py, u.x, u.y, static_cast<double>(u.radius));
}

bool OnSoil(float px, float py, MapMemo* memo) {
    if (const FeatureGrid* grid = SoilGrid())
        return Remembered(*grid, memo, {px, py, 0.0f, 0.0f, 0.0f}, [&] {
                   return grid->First(px, py, 0.0f,
                                      [&](const Circle& u) { return InPatch(u, px, py); });
               }) >= 0;
    for (const auto& u : g_unsnows)
        if (InPatch({u->x, u->y, u->radius}, px, py)) return true;
    return false;
}

const MapObject* BlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y,
                                  MapMemo* memo) {
    return FirstBlocker(cx, cy, r, memo, {cx, cy, r, skip_x, skip_y},
                        [&](const Circle& f) { return !(f.x == skip_x && f.y == skip_y); });
}
}  // namespace

bool Blocks(const MapObject& feature, float cx, float cy, float r) {
    return CircleBlocks({feature.x, feature.y, feature.radius}, cx, cy, r);
}

const MapObject* FindBlocker(float cx, float cy, float r) {
    return FirstBlocker(cx, cy, r, nullptr, {cx, cy, r, 0.0f, 0.0f},
                        [](const Circle&) { return true; });
}

const MapObject* FindBlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y) {
    return BlockerApartFrom(cx, cy, r, skip_x, skip_y, nullptr);
}

const MapObject* FindBlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y,
                                      MapMemo& memo) {
    return BlockerApartFrom(cx, cy, r, skip_x, skip_y, &memo);
}

bool IsOnSoil(float px, float py) {
    return OnSoil(px, py, nullptr);
}

bool IsOnSoil(float px, float py, MapMemo& memo) {
    return OnSoil(px, py, &memo);
}
