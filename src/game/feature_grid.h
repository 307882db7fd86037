// SPDX-License-Identifier: MIT
// A uniform grid over the map features and the soil patches, so that a mover's blocking, soil
// and hiding-place tests look only at what lies near it. A cell lists, in list order, every
// circle whose bounding square (plus a margin for rounding) overlaps it; a query keeps the
// lowest index that passes, so it finds the same feature as a scan of the list would. The cells
// keep a copy of each circle, so that a query reads only the grid (the features themselves lie
// scattered over the heap).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct Circle {
    float x;
    float y;
    float radius;
};

class FeatureGrid {
public:
    static constexpr double kCellSize = 128.0;
    static constexpr int kMaxCellsPerSide = 512;  // a far-flung feature widens the cells instead

    // Indexes the circles by their position in the list. A circle with a coordinate or radius
    // that is not finite makes the grid decline every query (Usable() is false).
    void Build(const std::vector<Circle>& circles);
    bool Usable() const { return usable_; }

    // The lowest index i among the circles that can lie within their radius plus |reach| of
    // (x, y) for which test(circle i) holds, or -1. The caller's test decides what counts.
    template <typename Test>
    int32_t First(float x, float y, float reach, Test test) const;

private:
    struct Range {
        int x0, y0, x1, y1;
    };
    // The cells overlapping the square of half side `reach` around (x, y); false when none.
    bool Cells(float x, float y, float reach, Range& out) const;

    bool usable_ = false;
    double origin_x_ = 0.0, origin_y_ = 0.0, cell_ = kCellSize;
    int columns_ = 0, rows_ = 0;
    struct Item {
        uint32_t index;
        Circle circle;
    };
    std::vector<uint32_t> start_;  // items of cell c: items_[start_[c] .. start_[c + 1])
    std::vector<Item> items_;
};

template <typename Test>
int32_t FeatureGrid::First(float x, float y, float reach, Test test) const {
    Range r;
    if (!Cells(x, y, std::fabs(reach), r)) return -1;
    uint32_t best = UINT32_MAX;
    for (int row = r.y0; row <= r.y1; ++row) {
        for (int col = r.x0; col <= r.x1; ++col) {
            const std::size_t cell =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(col);
            for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
                const Item& item = items_[k];
                if (item.index >= best) break;  // ascending: nothing later in this cell can win
                if (test(item.circle)) {
                    best = item.index;
                    break;
                }
            }
        }
    }
    return best == UINT32_MAX ? -1 : static_cast<int32_t>(best);
}

// The grids of the current map, kept beside g_objects and g_unsnows. GenerateWorld builds them;
// the blocking and soil rules use them while the two lists are still the ones indexed (same
// lengths, storage and end entries) and scan the lists otherwise.
void BuildFeatureGrid();
// Forgets the grids: every test scans the lists until the next build.
void ForgetFeatureGrid();
// Off, the rules always scan the lists: the reference the grid must agree with (tests).
void SetFeatureGridEnabled(bool on);
// The grid of g_objects or of g_unsnows when it may be used now, else nullptr.
const FeatureGrid* SolidGrid();
const FeatureGrid* SoilGrid();
