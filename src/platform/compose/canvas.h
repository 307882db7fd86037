// SPDX-License-Identifier: MIT
// An opaque picture the compositor draws into (the back buffer, an off-screen image without
// alpha): premultiplied ARGB with alpha 255 everywhere, so it also reads as a straight one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/compose/sprite.h"

namespace compose {

// How a draw is coloured: each channel times m / 255 (brightness; alpha's m is 255), then
// everything times opacity / 255; see_through blends by the picture's alpha, otherwise its
// colour is copied.
struct Paint {
    uint16_t m[4] = {255, 255, 255, 255};
    uint16_t opacity = 255;
    bool see_through = false;
    bool Plain() const { return opacity == 255 && m[0] == 255 && m[1] == 255 && m[2] == 255; }
    bool operator==(const Paint&) const = default;
};

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    void Resize(int width, int height) {
        w = width;
        h = height;
        px.assign(static_cast<size_t>(w) * h, 0xFF000000u);
    }
    uint32_t* Row(int y) { return px.data() + static_cast<size_t>(y) * w; }
    const uint32_t* Row(int y) const { return px.data() + static_cast<size_t>(y) * w; }
    Rect Whole() const { return {0, 0, w, h}; }
};

// The sprite with its top-left corner at (x, y), only within clip.
void Draw(Canvas& dst, const Sprite& sprite, int x, int y, const Paint& paint, const Rect& clip);
// Another canvas drawn the same way (it is opaque: every pixel copies or blends at opacity).
void Draw(Canvas& dst, const Canvas& src, int x, int y, const Paint& paint, const Rect& clip);
// The rectangle (within clip) set to an opaque colour, 0xRRGGBB.
void Fill(Canvas& dst, const Rect& area, uint32_t rgb, const Rect& clip);

}  // namespace compose
