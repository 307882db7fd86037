// SPDX-License-Identifier: MIT
#include "platform/compose/sprite.h"

#include "platform/compose/kernels.h"

namespace compose {
namespace {

// Shorter runs of skipped or copied pixels join the blend around them: a span costs a call,
// and blending a clear or an opaque pixel gives exactly what skipping or copying it does.
constexpr int kMinRun = 8;

// How a pixel acts in a blend, judged by alpha alone: kClear leaves the destination as it is,
// kOpaque replaces it, kMixed needs the arithmetic.
enum Cover { kClear, kOpaque, kMixed };

Cover CoverOf(uint32_t p) {
    const uint32_t a = p >> 24;
    return a == 0 ? kClear : a == 255 ? kOpaque : kMixed;
}

// Scales each colour channel by alpha and keeps alpha itself. With alpha 128 a channel of 200
// becomes Div255(25600) = 100; with alpha 0 the whole pixel becomes 0, whatever colour it carried.
uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    uint32_t out = a << 24;
    for (int c = 0; c < 3; ++c) out |= Div255(((p >> (8 * c)) & 255) * a) << (8 * c);
    return out;
}

void CutRow(const uint32_t* row, int w, std::vector<Span>& spans) {
    // Runs of one cover, short clear or opaque runs turned mixed, alike neighbours joined.
    struct Run {
        int x0, x1;
        Cover cover;
    };
    std::vector<Run> runs;
    for (int x = 0; x < w;) {
        const Cover c = CoverOf(row[x]);
        int end = x + 1;
        while (end < w && CoverOf(row[end]) == c) ++end;
        // With a minimum of 8, five clear pixels between two mixed runs turn mixed and the three
        // join into one span, so a span that is not a copy may hold clear or opaque pixels.
        const Cover kept = c != kMixed && end - x < kMinRun ? kMixed : c;
        if (!runs.empty() && runs.back().cover == kept)
            runs.back().x1 = end;
        else
            runs.push_back({x, end, kept});
        x = end;
    }
    for (const Run& r : runs)
        if (r.cover != kClear) spans.push_back({r.x0, r.x1, r.cover == kOpaque});
}

}  // namespace

Sprite MakeSprite(const uint32_t* argb, int pitch, int x, int y, int w, int h) {
    Sprite s;
    s.w = w;
    s.h = h;
    s.pixels.resize(static_cast<size_t>(w) * h);
    s.row_spans.reserve(static_cast<size_t>(h) + 1);
    bool alpha = false;
    for (int r = 0; r < h; ++r) {
        const uint32_t* row = argb + static_cast<size_t>(y + r) * pitch + x;
        uint32_t* out = s.pixels.data() + static_cast<size_t>(r) * w;
        for (int c = 0; c < w; ++c) {
            out[c] = Premultiply(row[c]);
            alpha = alpha || (row[c] >> 24) != 255;
        }
        // The index is taken before CutRow appends, so first == end afterwards means the row gave
        // no span.
        const auto first = static_cast<uint32_t>(s.spans.size());
        s.row_spans.push_back(first);
        CutRow(row, w, s.spans);
        const auto end = static_cast<uint32_t>(s.spans.size());
        s.runs.push_back(first == end ? Run{0, 0} : Run{s.spans[first].x0, s.spans[end - 1].x1});
        const Run run = s.runs.back();
        s.short_rows = s.short_rows && run.x1 - run.x0 <= kShortRow;
        // An empty run must not widen ink; a sprite without spans keeps the empty rectangle.
        if (run.x0 < run.x1) s.ink = s.ink.Union({run.x0, r, run.x1, r + 1});
    }
    // One closing entry, so that row_spans[y + 1] also exists for the last row.
    s.row_spans.push_back(static_cast<uint32_t>(s.spans.size()));
    // HasAlpha reads whether straight is filled, so it is filled only when some pixel was not
    // opaque.
    if (alpha) {
        s.straight.resize(s.pixels.size());
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                s.straight[static_cast<size_t>(r) * w + c] =
                    argb[static_cast<size_t>(y + r) * pitch + x + c];
    }
    return s;
}

}  // namespace compose
