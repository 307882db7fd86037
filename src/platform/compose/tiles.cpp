// SPDX-License-Identifier: MIT
#include "platform/compose/tiles.h"

#include <algorithm>

namespace compose {

void Tiles::Reset(int w, int h) {
    w_ = w;
    h_ = h;
    // 16 pixels wide, wider where 64 of those would not span the canvas.
    tile_w_ = std::max(16, (w + 63) / 64);
    bands_.assign(static_cast<size_t>((h + kBand - 1) / kBand), 0);
    all_ = false;
}

void Tiles::Mark(const Sprite& sprite, int x, int y) {
    const Rect& r = sprite.ink;
    Mark({x + r.x0, y + r.y0, x + r.x1, y + r.y1});
}

}  // namespace compose
