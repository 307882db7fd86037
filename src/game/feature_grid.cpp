// SPDX-License-Identifier: MIT
#include "game/feature_grid.h"

#include <algorithm>

#include "game/state.h"

namespace {

// The bounding square of a circle, widened well past float rounding at its coordinates.
struct Box {
    double x0, y0, x1, y1;
};
Box Bounds(const Circle& c) {
    const double x = c.x, y = c.y;
    const double half = std::fabs(static_cast<double>(c.radius)) + 1.0 +
                        1e-5 * std::max(std::fabs(x), std::fabs(y));
    return {x - half, y - half, x + half, y + half};
}

int Clamp(double v, int n) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(n - 1)));
}

}  // namespace

void FeatureGrid::Build(const std::vector<Circle>& circles) {
    usable_ = false;
    start_.clear();
    items_.clear();
    columns_ = rows_ = 0;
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
    cell_ = std::max(kCellSize, extent / kMaxCellsPerSide);
    origin_x_ = all.x0;
    origin_y_ = all.y0;
    columns_ = Clamp((all.x1 - all.x0) / cell_, kMaxCellsPerSide) + 1;
    rows_ = Clamp((all.y1 - all.y0) / cell_, kMaxCellsPerSide) + 1;

    // Two passes: count each cell's circles, then fill the cells in list order.
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    start_.assign(cells + 1, 0);
    auto each_cell = [&](const Circle& c, auto&& visit) {
        const Box b = Bounds(c);
        const int x0 = Clamp((b.x0 - origin_x_) / cell_, columns_);
        const int x1 = Clamp((b.x1 - origin_x_) / cell_, columns_);
        const int y0 = Clamp((b.y0 - origin_y_) / cell_, rows_);
        const int y1 = Clamp((b.y1 - origin_y_) / cell_, rows_);
        for (int row = y0; row <= y1; ++row)
            for (int col = x0; col <= x1; ++col)
                visit(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(col));
    };
    for (const Circle& c : circles) each_cell(c, [&](std::size_t cell) { ++start_[cell + 1]; });
    for (std::size_t cell = 0; cell < cells; ++cell) start_[cell + 1] += start_[cell];
    items_.resize(start_[cells]);
    std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
    for (uint32_t i = 0; i < circles.size(); ++i)
        each_cell(circles[i], [&](std::size_t cell) { items_[next[cell]++] = {i, circles[i]}; });
}

bool FeatureGrid::Cells(float x, float y, float reach, Range& out) const {
    if (columns_ == 0) return false;
    const double x0 = (static_cast<double>(x) - reach - origin_x_) / cell_;
    const double x1 = (static_cast<double>(x) + reach - origin_x_) / cell_;
    const double y0 = (static_cast<double>(y) - reach - origin_y_) / cell_;
    const double y1 = (static_cast<double>(y) + reach - origin_y_) / cell_;
    // Written so that a NaN or a square wholly off the grid finds no cell.
    if (!(x1 >= 0.0 && y1 >= 0.0 && x0 < columns_ && y0 < rows_)) return false;
    out = {Clamp(x0, columns_), Clamp(y0, rows_), Clamp(x1, columns_), Clamp(y1, rows_)};
    return true;
}

namespace {

// What the grids were built from: a list that changed length, storage or end entries since
// is not the one indexed.
struct Stamp {
    std::size_t size = 0;
    const void* data = nullptr;
    const void* front = nullptr;
    const void* back = nullptr;
};
template <typename List>
Stamp StampOf(const List& list) {
    if (list.empty()) return {0, list.data(), nullptr, nullptr};
    return {list.size(), list.data(), list.front().get(), list.back().get()};
}
bool operator==(const Stamp& a, const Stamp& b) {
    return a.size == b.size && a.data == b.data && a.front == b.front && a.back == b.back;
}

template <typename List>
std::vector<Circle> CirclesOf(const List& list) {
    std::vector<Circle> circles;
    circles.reserve(list.size());
    for (const auto& f : list) circles.push_back({f->x, f->y, f->radius});
    return circles;
}

struct Grids {
    bool enabled = true;
    bool built = false;
    Stamp solids_stamp, soil_stamp;
    FeatureGrid solids, soil;
};
Grids& G() {
    static Grids grids;
    return grids;
}

}  // namespace

void BuildFeatureGrid() {
    Grids& g = G();
    g.solids.Build(CirclesOf(g_objects));
    g.soil.Build(CirclesOf(g_unsnows));
    g.solids_stamp = StampOf(g_objects);
    g.soil_stamp = StampOf(g_unsnows);
    g.built = true;
}

void ForgetFeatureGrid() {
    G().built = false;
}

void SetFeatureGridEnabled(bool on) {
    G().enabled = on;
}

const FeatureGrid* SolidGrid() {
    const Grids& g = G();
    if (!g.enabled || !g.built || !g.solids.Usable() || !(g.solids_stamp == StampOf(g_objects)))
        return nullptr;
    return &g.solids;
}

const FeatureGrid* SoilGrid() {
    const Grids& g = G();
    if (!g.enabled || !g.built || !g.soil.Usable() || !(g.soil_stamp == StampOf(g_unsnows)))
        return nullptr;
    return &g.soil;
}
