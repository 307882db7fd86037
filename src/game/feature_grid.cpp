// SPDX-License-Identifier: MIT
#include "game/feature_grid.h"

#include <algorithm>

#include "game/state.h"

namespace {

// The bounding square of a circle, widened well past float rounding at its coordinates.
struct Box {
    double x0, y0, x1, y1;
};
// The last term grows with the coordinates, as float rounding does: at x 4000, a smaller y and
// radius 20, half is 20 + 1 + 0.04 = 21.04.
Box Bounds(const Circle& c) {
    const double x = c.x, y = c.y;
    const double half = std::fabs(static_cast<double>(c.radius)) + 1.0 +
                        1e-5 * std::max(std::fabs(x), std::fabs(y));
    return {x - half, y - half, x + half, y + half};
}

// A cell index from 0 to n - 1. The negated test sends NaN to 0, and the upper bound is tested
// before the cast because casting a double beyond int's range is undefined.
int Clamp(double v, int n) {
    if (!(v > 0.0)) return 0;
    return v < static_cast<double>(n - 1) ? static_cast<int>(v) : n - 1;
}

}  // namespace

// Everything is reset first, so a coordinate that is not finite leaves an empty, unusable grid,
// for which LiveGrid answers null. An empty list is different: the grid is usable and Cells finds
// nothing in it.
void FeatureGrid::Build(const std::vector<Circle>& circles) {
    // The counter is shared by all grids, so no two builds in a run get the same number, and a
    // build that fails uses one up too.
    static uint64_t builds = 0;
    serial_ = ++builds;
    usable_ = false;
    start_.clear();
    items_.clear();
    columns_ = rows_ = 0;
    clear_.clear();
    clear_columns_ = clear_rows_ = 0;
    for (const Circle& c : circles)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.radius)) return;
    usable_ = true;
    if (circles.empty()) return;

    Box all = Bounds(circles.front());
    for (const Circle& c : circles) {
        const Box b = Bounds(c);
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
               std::max(all.y1, b.y1)};
    }
    const double extent = std::max(all.x1 - all.x0, all.y1 - all.y0);
    // Cells grow with a wide field, so that neither side needs more than kMaxCellsPerSide of them.
    cell_ = std::max(kCellSize, extent / kMaxCellsPerSide);
    per_cell_ = 1.0 / cell_;
    origin_x_ = all.x0;
    origin_y_ = all.y0;
    columns_ = Clamp((all.x1 - all.x0) * per_cell_, kMaxCellsPerSide) + 1;
    rows_ = Clamp((all.y1 - all.y0) * per_cell_, kMaxCellsPerSide) + 1;

    // Two passes: count each cell's circles, then fill the cells in list order.
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    // Each count goes one slot up, so after the running sum the items of cell k lie from start_[k]
    // up to start_[k + 1]. Counts of 2, 0 and 3 become 0, 2, 2, 5.
    start_.assign(cells + 1, 0);
    // Both passes go through this one walk, since the fill must visit exactly the cells that were
    // counted. A circle is entered in each cell its box meets, so a search over several cells can
    // come across it more than once.
    auto each_cell = [&](const Circle& c, auto&& visit) {
        const Box b = Bounds(c);
        const int x0 = Clamp((b.x0 - origin_x_) * per_cell_, columns_);
        const int x1 = Clamp((b.x1 - origin_x_) * per_cell_, columns_);
        const int y0 = Clamp((b.y0 - origin_y_) * per_cell_, rows_);
        const int y1 = Clamp((b.y1 - origin_y_) * per_cell_, rows_);
        for (int row = y0; row <= y1; ++row)
            for (int col = x0; col <= x1; ++col)
                visit(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(col));
    };
    for (const Circle& c : circles) each_cell(c, [&](std::size_t cell) { ++start_[cell + 1]; });
    for (std::size_t cell = 0; cell < cells; ++cell) start_[cell + 1] += start_[cell];
    items_.resize(start_[cells]);
    // Write positions for the fill, copied so that start_ itself stays intact. Taking the circles
    // by rising index keeps each cell in list order.
    std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
    for (uint32_t i = 0; i < circles.size(); ++i)
        each_cell(circles[i], [&](std::size_t cell) { items_[next[cell]++] = {i, circles[i]}; });
    BuildClearance(circles);
}

// Build has emptied the map: it stays empty when the field is too large for one.
void FeatureGrid::BuildClearance(const std::vector<Circle>& circles) {
    constexpr double kBorder = kMostClear + kClearCell;  // past it every square holds the most
    const double width = static_cast<double>(columns_) * cell_ + 2 * kBorder;
    const double height = static_cast<double>(rows_) * cell_ + 2 * kBorder;
    if (width * height / (kClearCell * kClearCell) > kMostClearSquares) return;
    clear_x_ = origin_x_ - kBorder;
    clear_y_ = origin_y_ - kBorder;
    const int columns = static_cast<int>(std::ceil(width / kClearCell));
    const int rows = static_cast<int>(std::ceil(height / kClearCell));
    const std::size_t squares = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    // Each square starts with the most clearance, and the circles can only lower it, so their
    // order does not matter.
    clear_.assign(squares, static_cast<uint8_t>(kMostClear));
    for (const Circle& c : circles) {
        const double x = c.x, y = c.y, radius = std::fabs(static_cast<double>(c.radius));
        // Float rounding of the rules' distance test moves a rim by far less than this.
        const double margin = 2.0 + 1e-5 * (std::fabs(x) + std::fabs(y) + radius);
        const double far = radius + margin + kMostClear;  // beyond it a square keeps the most
        const double held = radius - margin;  // a square whose far corner is within it: covered
        const int x0 = std::max(0, static_cast<int>((x - far - clear_x_) / kClearCell));
        const int x1 = std::min(columns - 1, static_cast<int>((x + far - clear_x_) / kClearCell));
        const int y0 = std::max(0, static_cast<int>((y - far - clear_y_) / kClearCell));
        const int y1 = std::min(rows - 1, static_cast<int>((y + far - clear_y_) / kClearCell));
        for (int row = y0; row <= y1; ++row) {
            const double top = clear_y_ + row * kClearCell;
            // Distance from the centre to the nearest edge of the row, 0 when the centre is level
            // with it; fy is the distance to the farther edge. For a row from 10 to 20, y = 13
            // gives 0 and 7, and y = 4 gives 6 and 16.
            const double dy = std::max({top - y, 0.0, y - (top + kClearCell)});
            const double fy = std::max(std::fabs(top - y), std::fabs(top + kClearCell - y));
            for (int col = x0; col <= x1; ++col) {
                const double left = clear_x_ + col * kClearCell;
                const double dx = std::max({left - x, 0.0, x - (left + kClearCell)});
                const double near2 = dx * dx + dy * dy;
                if (near2 >= far * far) continue;
                const std::size_t at = static_cast<std::size_t>(row) * columns + col;
                // Measured from the square's nearest point and rounded down, so the map promises
                // no more room than there is: distance 30.7, radius 20 and margin 2.1 leave 8.6,
                // stored as 8.
                const double clear = std::sqrt(near2) - radius - margin;
                const uint8_t whole = clear <= 0.0 ? 0 : static_cast<uint8_t>(clear);
                // Takes the lesser clearance but keeps the covered mark that an earlier circle may
                // have set.
                clear_[at] =
                    (clear_[at] & kCovered) | std::min<uint8_t>(clear_[at] & kClearance, whole);
                // If even the nearest point lies outside the held radius, the farthest corner does
                // too, so its distance need not be worked out.
                if (held <= 0.0 || near2 > held * held) continue;
                const double fx = std::max(std::fabs(left - x), std::fabs(left + kClearCell - x));
                if (fx * fx + fy * fy <= held * held) clear_[at] = kCovered;  // and no clearance
            }
        }
    }
    // The sizes are set only once the squares are filled; after the early return they are still
    // the 0 from Build.
    clear_columns_ = columns;
    clear_rows_ = rows;
}

bool FeatureGrid::Cells(float x, float y, float reach, Range& out) const {
    if (columns_ == 0) return false;
    // A multiply where a divide was: what it moves at a cell's edge the margin of Bounds absorbs.
    const double cx = static_cast<double>(x) - origin_x_, cy = static_cast<double>(y) - origin_y_;
    const double r = reach;
    const double x0 = (cx - r) * per_cell_, x1 = (cx + r) * per_cell_;
    const double y0 = (cy - r) * per_cell_, y1 = (cy + r) * per_cell_;
    // Written so that a NaN or a square wholly off the grid finds no cell.
    if (!(x1 >= 0.0 && y1 >= 0.0 && x0 < columns_ && y0 < rows_)) return false;
    // A square partly off the grid is cut down to the cells it does meet; both ends of the range
    // are inclusive.
    out = {Clamp(x0, columns_), Clamp(y0, rows_), Clamp(x1, columns_), Clamp(y1, rows_)};
    return true;
}

namespace {

// Copies positions and radii, so a feature that moves later is not followed by the grid.
template <typename List>
std::vector<Circle> CirclesOf(const List& list) {
    std::vector<Circle> circles;
    circles.reserve(list.size());
    for (const auto& f : list) circles.push_back({f->x, f->y, f->radius});
    return circles;
}

// What the grids were built from: a list that changed length, storage or end entries since
// is not the one indexed.
struct Stamp {
    std::size_t size = 0;
    const void* data = nullptr;
    const void* front = nullptr;
    const void* back = nullptr;
    // Compares addresses, not coordinates: a feature moved in place, or swapped in the middle of
    // the list, goes unnoticed and calls for a new BuildFeatureGrid or a ForgetFeatureGrid.
    bool operator==(const Stamp&) const = default;
};
template <typename List>
Stamp StampOf(const List& list) {
    // Kept apart because front() and back() are undefined on an empty list.
    if (list.empty()) return {0, list.data(), nullptr, nullptr};
    return {list.size(), list.data(), list.front().get(), list.back().get()};
}

struct Grids {
    bool enabled = true;
    bool built = false;
    Stamp solids_stamp, soil_stamp;
    FeatureGrid solids, soil;
};
Grids g_grids;

// Null means the grid cannot answer for this list: switched off, not built, unusable, or built
// from a list that has since changed.
template <typename List>
const FeatureGrid* LiveGrid(const FeatureGrid& grid, const Stamp& built_from, const List& list) {
    if (!g_grids.enabled || !g_grids.built || !grid.Usable() || !(built_from == StampOf(list)))
        return nullptr;
    return &grid;
}

}  // namespace

namespace feature_grids {
Held g_held;

const FeatureGrid* CheckedSolidGrid() {
    return LiveGrid(g_grids.solids, g_grids.solids_stamp, g_objects);
}
const FeatureGrid* CheckedSoilGrid() {
    return LiveGrid(g_grids.soil, g_grids.soil_stamp, g_unsnows);
}
}  // namespace feature_grids

using feature_grids::g_held;

void BuildFeatureGrid() {
    g_grids.solids.Build(CirclesOf(g_objects));
    g_grids.soil.Build(CirclesOf(g_unsnows));
    g_grids.solids_stamp = StampOf(g_objects);
    g_grids.soil_stamp = StampOf(g_unsnows);
    g_grids.built = true;
    // A hold taken earlier has answers from before this build, so it ends here.
    g_held.on = false;
}

void ForgetFeatureGrid() {
    g_grids.built = false;
    g_held.on = false;
}

// Checks both stamps once and keeps the answers, null included. They are not checked again while
// held, so the lists must not change during that time.
HeldFeatureGrids::HeldFeatureGrids() {
    g_held = {true, feature_grids::CheckedSolidGrid(), feature_grids::CheckedSoilGrid()};
}

// Clears a single shared flag, so the end of an inner holder also ends the hold of an outer one.
HeldFeatureGrids::~HeldFeatureGrids() {
    g_held.on = false;
}

// Ends a hold in either direction, as its answers came from the former setting. The grids stay
// built, so switching on again brings them back if their stamps still match.
void SetFeatureGridEnabled(bool on) {
    g_grids.enabled = on;
    g_held.on = false;
}
