// SPDX-License-Identifier: MIT
// A picture as the compositor draws it: premultiplied ARGB, each row cut once into spans to
// copy (every pixel opaque) or blend; what lies between spans is see-through and skipped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace compose {

struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    Rect Intersect(const Rect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Rect Union(const Rect& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool operator==(const Rect&) const = default;
};

struct Span {
    int x0, x1;  // [x0, x1) in the row
    bool copy;   // every pixel opaque: blending would give the pixel itself
};

struct Run {
    int x0, x1;
};

// A row this short blends in one run even where it has opaque spans (which blend to
// themselves): a call for each little span costs more than copying them would save.
constexpr int kShortRow = 64;

struct Sprite {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;  // premultiplied, w * h
    // The pixels as they came, for opaque draws, which copy colour where alpha is 0 too; empty
    // when every pixel is opaque (then they equal pixels).
    std::vector<uint32_t> straight;
    std::vector<Span> spans;
    std::vector<uint32_t> row_spans;  // row y's spans: [row_spans[y], row_spans[y + 1])
    // Row y from its first span to its last (x0 == x1: none), for see-through draws of the
    // whole sprite, which blend each row in one run.
    std::vector<Run> runs;
    bool short_rows = true;  // no run longer than kShortRow
    Rect ink;                // around every pixel that is not wholly clear

    bool HasAlpha() const { return !straight.empty(); }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * w; }
    const uint32_t* StraightRow(int y) const {
        return (straight.empty() ? pixels.data() : straight.data()) + static_cast<size_t>(y) * w;
    }
};

// Cuts the rectangle (x, y, w, h) of straight ARGB8888 pixels, `pitch` pixels a row.
Sprite MakeSprite(const uint32_t* argb, int pitch, int x, int y, int w, int h);

}  // namespace compose
