// SPDX-License-Identifier: MIT
#include "game/mapobject.h"

#include "app/assets.h"
#include "game/feature_grid.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {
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
}

bool WithinReach(float ax, float ay, float bx, float by, double reach) {
    const float dy = ay - by;
    const float dx = ax - bx;
    const float distance2 = dy * dy + dx * dx;
    return reach * reach >= static_cast<double>(distance2);
}

namespace {
bool CircleBlocks(const Circle& f, float cx, float cy, float r) {
    return WithinReach(cx, cy, f.x, f.y, static_cast<double>(f.radius) + static_cast<double>(r));
}

// The first feature in list order that blocks and passes `keep`: from the grid's cells near
// the point when it is there, else by a scan of the whole list.
template <typename Keep>
const MapObject* FirstBlocker(float cx, float cy, float r, Keep keep) {
    auto blocks = [&](const Circle& f) { return keep(f) && CircleBlocks(f, cx, cy, r); };
    if (const FeatureGrid* grid = SolidGrid()) {
        const int32_t i = grid->First(cx, cy, r, blocks);
        return i < 0 ? nullptr : g_objects[static_cast<std::size_t>(i)].get();
    }
    for (const auto& f : g_objects)
        if (blocks({f->x, f->y, f->radius})) return f.get();
    return nullptr;
}

bool InPatch(const Circle& u, float px, float py) {
    return WithinReach(px, py, u.x, u.y, static_cast<double>(u.radius));
}
}  // namespace

bool Blocks(const MapObject& feature, float cx, float cy, float r) {
    return CircleBlocks({feature.x, feature.y, feature.radius}, cx, cy, r);
}

const MapObject* FindBlocker(float cx, float cy, float r) {
    return FirstBlocker(cx, cy, r, [](const Circle&) { return true; });
}

const MapObject* FindBlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y) {
    return FirstBlocker(cx, cy, r,
                        [&](const Circle& f) { return !(f.x == skip_x && f.y == skip_y); });
}

bool IsOnSoil(float px, float py) {
    if (const FeatureGrid* grid = SoilGrid())
        return grid->First(px, py, 0.0f, [&](const Circle& u) { return InPatch(u, px, py); }) >= 0;
    for (const auto& u : g_unsnows)
        if (InPatch({u->x, u->y, u->radius}, px, py)) return true;
    return false;
}
