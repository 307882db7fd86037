// SPDX-License-Identifier: MIT
// Which parts of a canvas were drawn on, in tiles: bands 16 rows high, each a mask of up to 64
// tiles across. Coarse on purpose: marking must cost far less than the copies it saves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/compose/canvas.h"
#include "platform/compose/sprite.h"

namespace compose {

class Tiles {
public:
    static constexpr int kBand = 16;

    // Nothing marked, for a canvas of w x h.
    void Reset(int w, int h);
    // Everything counts as drawn on (what changed is not known).
    void MarkAll() { all_ = true; }
    bool All() const { return all_; }
    void Mark(const Rect& r) {
        if (all_ || r.Empty() || r.y1 <= 0 || r.y0 >= h_) return;
        const uint64_t columns = Columns(r.x0, r.x1);
        if (!columns) return;
        const int b1 = (std::min(r.y1, h_) - 1) / kBand;
        for (int b = std::max(r.y0, 0) / kBand; b <= b1; ++b) bands_[b] |= columns;
    }
    // A sprite blended at (x, y): only around its pixels that are not clear.
    void Mark(const Sprite& sprite, int x, int y);

    // fn(rect) for each run of marked tiles, band by band, within clip.
    template <typename Fn>
    void ForEach(const Rect& clip, Fn fn) const {
        if (all_ || Mostly()) {
            if (!clip.Empty()) fn(clip);
            return;
        }
        for (size_t b = 0; b < bands_.size(); ++b) {
            uint64_t m = bands_[b];
            while (m) {
                const int t0 = __builtin_ctzll(m);
                const uint64_t from = m >> t0;
                const int n = from == ~uint64_t{0} ? 64 - t0 : __builtin_ctzll(~from);
                m &= n + t0 >= 64 ? 0 : ~uint64_t{0} << (t0 + n);
                const int y0 = static_cast<int>(b) * kBand;
                const Rect r =
                    Rect{t0 * tile_w_, y0, (t0 + n) * tile_w_, y0 + kBand}.Intersect(clip);
                if (!r.Empty()) fn(r);
            }
        }
    }

private:
    // Three quarters of the tiles or more: one copy of everything costs less than the pieces.
    bool Mostly() const {
        int marked = 0;
        for (uint64_t m : bands_) marked += __builtin_popcountll(m);
        const int across = (w_ + tile_w_ - 1) / tile_w_;
        return 4 * marked >= 3 * across * static_cast<int>(bands_.size());
    }

    // The tiles across that [x0, x1) meets.
    uint64_t Columns(int x0, int x1) const {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w_);
        if (x0 >= x1) return 0;
        const int t0 = x0 / tile_w_, t1 = (x1 - 1) / tile_w_;  // inclusive
        const uint64_t upto = t1 >= 63 ? ~uint64_t{0} : (uint64_t{1} << (t1 + 1)) - 1;
        return upto & (~uint64_t{0} << t0);
    }

    int w_ = 0, h_ = 0, tile_w_ = 16;
    bool all_ = true;
    std::vector<uint64_t> bands_;
};

}  // namespace compose
