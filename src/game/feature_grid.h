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
    // Different for every build of every grid, so that an answer kept from one is not taken for
    // another's.
    uint64_t Serial() const { return serial_; }

    // True when some circle holds the whole small square around (x, y), as the clearance map
    // knows it: a point there lies inside a circle, whichever comes first.
    bool Covered(float x, float y) const;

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
    // True when no circle's rim lies within `reach` (>= 0) of (x, y), as the clearance map knows
    // it: every query there finds nothing. False says nothing.
    bool Clear(float x, float y, float reach) const;
    void BuildClearance(const std::vector<Circle>& circles);

    bool usable_ = false;
    uint64_t serial_ = 0;
    double origin_x_ = 0.0, origin_y_ = 0.0, cell_ = kCellSize, per_cell_ = 1.0 / kCellSize;
    int columns_ = 0, rows_ = 0;
    struct Item {
        uint32_t index;
        Circle circle;
    };
    std::vector<uint32_t> start_;  // items of cell c: items_[start_[c] .. start_[c + 1])
    std::vector<Item> items_;

    // Most queries find nothing: a finer map says, for each small square of the field and a
    // border around it, how far it lies outside every circle (whole pixels, at most kMostClear,
    // less a margin for rounding), so that those are answered without opening a cell. The rules
    // reach at most 50 pixels (a deer); a query reaching further opens its cells.
    static constexpr double kClearCell = 16.0;
    static constexpr double kMostClear = 63.0;
    static constexpr int kMostClearSquares = 1 << 20;  // beyond it (a huge field) no map
    double clear_x_ = 0.0, clear_y_ = 0.0;
    int clear_columns_ = 0, clear_rows_ = 0;
    // A square's byte: its clearance, and a mark when some circle holds it wholly (less the
    // margin), so that a soil question reads one byte.
    static constexpr uint8_t kClearance = 0x7f, kCovered = 0x80;
    std::vector<uint8_t> clear_;
    // The square of the map holding (x, y); false off the map or for a NaN.
    bool Square(float x, float y, std::size_t& square) const;
};

inline bool FeatureGrid::Square(float x, float y, std::size_t& square) const {
    const double cx = (static_cast<double>(x) - clear_x_) * (1.0 / kClearCell);
    const double cy = (static_cast<double>(y) - clear_y_) * (1.0 / kClearCell);
    if (!(cx >= 0.0 && cy >= 0.0 && cx < clear_columns_ && cy < clear_rows_)) return false;
    square = static_cast<std::size_t>(cy) * static_cast<std::size_t>(clear_columns_) +
             static_cast<std::size_t>(cx);
    return true;
}

inline bool FeatureGrid::Clear(float x, float y, float reach) const {
    std::size_t square = 0;
    return Square(x, y, square) && static_cast<float>(clear_.data()[square] & kClearance) > reach;
}

inline bool FeatureGrid::Covered(float x, float y) const {
    std::size_t square = 0;
    return Square(x, y, square) && (clear_.data()[square] & kCovered) != 0;
}

template <typename Test>
int32_t FeatureGrid::First(float x, float y, float reach, Test test) const {
    Range r;
    if (Clear(x, y, std::fabs(reach)) || !Cells(x, y, std::fabs(reach), r)) return -1;
    uint32_t best = UINT32_MAX;
    // Plain pointers: the cells were sized when built, and a checked index costs here.
    const uint32_t* start = start_.data();
    const Item* items = items_.data();
    for (int row = r.y0; row <= r.y1; ++row) {
        for (int col = r.x0; col <= r.x1; ++col) {
            const std::size_t cell =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(col);
            for (uint32_t k = start[cell]; k < start[cell + 1]; ++k) {
                const Item& item = items[k];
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
namespace feature_grids {
// While held, the grids as SolidGrid and SoilGrid gave them when the hold began.
struct Held {
    bool on = false;
    const FeatureGrid* solids = nullptr;
    const FeatureGrid* soil = nullptr;
};
extern Held g_held;
// The grids when they may be used now: on and built, and the lists the ones they index.
const FeatureGrid* CheckedSolidGrid();
const FeatureGrid* CheckedSoilGrid();
}  // namespace feature_grids

// The grid of g_objects or of g_unsnows when it may be used now, else nullptr. Inline: the
// rules ask for them hundreds of thousands of times a game, nearly all of them in a hold.
inline const FeatureGrid* SolidGrid() {
    const feature_grids::Held& h = feature_grids::g_held;
    return h.on ? h.solids : feature_grids::CheckedSolidGrid();
}
inline const FeatureGrid* SoilGrid() {
    const feature_grids::Held& h = feature_grids::g_held;
    return h.on ? h.soil : feature_grids::CheckedSoilGrid();
}

// Held for a stretch in which neither list can change (the animals' turn), the grids' validity
// is checked once instead of at each of the turn's thousands of questions. Holds do not nest.
class HeldFeatureGrids {
public:
    HeldFeatureGrids();
    ~HeldFeatureGrids();
    HeldFeatureGrids(const HeldFeatureGrids&) = delete;
    HeldFeatureGrids& operator=(const HeldFeatureGrids&) = delete;
};
