/*
 * Cuts an area of a surface into rectangles to draw, leaving out see-through stretches and marking
 * the opaque ones. Each row becomes a list of runs of like cover, and consecutive rows with equal
 * lists form one band, which gives a piece for each run that is not clear. Too many pieces are
 * replaced by a single rectangle around the visible pixels. Pixels are read as 32-bit values with
 * alpha in the top byte.
 */
#include "sdl_pieces.h"

#include <algorithm>

namespace {

// Shorter see-through or opaque runs are blended with their neighbours: a piece costs a draw
// call, which is worth it only for a good stretch of skipped or copied pixels.
constexpr int kMinRun = 16;
constexpr size_t kMaxPieces = 16;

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

std::vector<Run> RowRuns(const Uint32* row, int x0, int x1) {
    std::vector<Run> exact;
    for (int x = x0; x < x1; ++x) Append(exact, {x, x + 1, CoverOf(row[x])});
    std::vector<Run> runs;
    for (Run r : exact) {
        // Relabelled before merging, so short neighbours join up: 20 clear, 5 opaque, 3 mixed and
        // 20 opaque pixels become 20 clear, 8 mixed and 20 opaque.
        if (r.x1 - r.x0 < kMinRun) r.cover = Cover::mixed;
        Append(runs, r);
    }
    return runs;
}

const Uint32* Row(const SDL_Surface& s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
}

std::vector<Piece> BoundingPiece(const SDL_Surface& s, const SDL_Rect& area) {
    // The box starts inside out, so the first visible pixel sets all four edges. With none found
    // x1 stays at or below x0, and the result is empty.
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

}  // namespace

std::vector<Piece> CutIntoPieces(const SDL_Surface& argb, const SDL_Rect& area) {
    std::vector<Piece> pieces;
    std::vector<Run> band;
    int band_y = area.y;
    auto close_band = [&](int y_end) {
        for (const Run& r : band)
            if (r.cover != Cover::clear)
                pieces.push_back(
                    {{r.x0, band_y, r.x1 - r.x0, y_end - band_y}, r.cover == Cover::opaque});
    };
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::vector<Run> runs = RowRuns(Row(argb, y), area.x, area.x + area.w);
        if (y > area.y && runs == band) continue;
        close_band(y);
        band = std::move(runs);
        band_y = y;
    }
    // The loop closes a band only when a differing row follows, so the last one is closed here.
    close_band(area.y + area.h);
    return pieces.size() <= kMaxPieces ? pieces : BoundingPiece(argb, area);
}
