// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_pieces.h"

#include <algorithm>

namespace {

// Shorter see-through or opaque runs are blended with their neighbours: a piece costs a draw
// call, which is worth it only for a good stretch of skipped or copied pixels.
constexpr int kMinRun = 16;
// Rows alike merge into bands; pictures whose rows all differ (a round patch) are cut in strips
// of this many rows instead, at the price of blending where the strip's rows differ.
constexpr int kStripRows = 16;
constexpr size_t kMaxBands = 16;
constexpr size_t kMaxStripPieces = 256;

enum class Cover { clear, opaque, mixed };

struct Run {
    int x0, x1;
    Cover cover;
    bool operator==(const Run&) const = default;
};

Cover CoverOf(Uint32 argb) {
    const Uint32 a = argb >> 24;
    return a == 0 ? Cover::clear : a == 255 ? Cover::opaque : Cover::mixed;
}

void Append(std::vector<Run>& runs, Run r) {
    if (!runs.empty() && runs.back().cover == r.cover && runs.back().x1 == r.x0)
        runs.back().x1 = r.x1;
    else
        runs.push_back(r);
}

const Uint32* Row(const SDL_Surface& s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
}

// The runs of rows y0..y1: a column is clear or opaque only where it is in every row.
std::vector<Run> StripRuns(const SDL_Surface& s, int y0, int y1, int x0, int x1) {
    std::vector<Run> exact;
    for (int x = x0; x < x1; ++x) {
        Cover c = CoverOf(Row(s, y0)[x]);
        for (int y = y0 + 1; y < y1 && c != Cover::mixed; ++y)
            if (CoverOf(Row(s, y)[x]) != c) c = Cover::mixed;
        Append(exact, {x, x + 1, c});
    }
    std::vector<Run> runs;
    for (Run r : exact) {
        if (r.x1 - r.x0 < kMinRun) r.cover = Cover::mixed;
        Append(runs, r);
    }
    return runs;
}

std::vector<Piece> BoundingPiece(const SDL_Surface& s, const SDL_Rect& area) {
    int x0 = area.x + area.w, y0 = area.y + area.h, x1 = area.x, y1 = area.y;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (CoverOf(Row(s, y)[x]) != Cover::clear) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0) return {};
    return {{{x0, y0, x1 - x0, y1 - y0}, false}};
}

// Strips of `rows` rows, alike neighbours merged into bands.
std::vector<Piece> Cut(const SDL_Surface& argb, const SDL_Rect& area, int rows) {
    std::vector<Piece> pieces;
    std::vector<Run> band;
    int band_y = area.y;
    auto close_band = [&](int y_end) {
        for (const Run& r : band)
            if (r.cover != Cover::clear)
                pieces.push_back(
                    {{r.x0, band_y, r.x1 - r.x0, y_end - band_y}, r.cover == Cover::opaque});
    };
    const int end = area.y + area.h;
    for (int y = area.y; y < end; y += rows) {
        std::vector<Run> runs =
            StripRuns(argb, y, std::min(y + rows, end), area.x, area.x + area.w);
        if (y > area.y && runs == band) continue;
        close_band(y);
        band = std::move(runs);
        band_y = y;
    }
    close_band(end);
    return pieces;
}

}  // namespace

std::vector<Piece> CutIntoPieces(const SDL_Surface& argb, const SDL_Rect& area) {
    std::vector<Piece> pieces = Cut(argb, area, 1);
    if (pieces.size() <= kMaxBands) return pieces;
    pieces = Cut(argb, area, kStripRows);
    return pieces.size() <= kMaxStripPieces ? pieces : BoundingPiece(argb, area);
}
