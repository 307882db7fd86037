#include "game/mapobject.h"

#include "app/assets.h"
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

bool Blocks(const MapObject& feature, float cx, float cy, float r) {
    return WithinReach(cx, cy, feature.x, feature.y,
                       static_cast<double>(feature.radius) + static_cast<double>(r));
}

const MapObject* FindBlocker(float cx, float cy, float r) {
    for (const auto& f : g_objects)
        if (Blocks(*f, cx, cy, r)) return f.get();
    return nullptr;
}

bool IsOnSoil(float px, float py) {
    for (const auto& u : g_unsnows)
        if (WithinReach(px, py, u->x, u->y, static_cast<double>(u->radius))) return true;
    return false;
}
