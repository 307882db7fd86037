// SPDX-License-Identifier: MIT
#include "platform/compose/canvas.h"

#include <cstring>

#include "platform/compose/kernels.h"

namespace compose {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// A run of source colour copied: alpha becomes 255 (the target has none), brightness applied.
// opaque: every source pixel has alpha 255 already.
void CopyRun(uint32_t* dst, const uint32_t* src, int n, const Paint& paint, bool opaque) {
    if (paint.m[0] == 255 && paint.m[1] == 255 && paint.m[2] == 255) {
        if (opaque) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            return;
        }
        for (int i = 0; i < n; ++i) dst[i] = src[i] | kOpaque;
        return;
    }
    ActiveKernels().scaled(dst, src, n, paint.m, 255, true);
    for (int i = 0; i < n; ++i) dst[i] |= kOpaque;
}

// Whether row r of the sprite has pixels to copy rather than blend.
bool RowCopies(const Sprite& sprite, int r) {
    for (uint32_t i = sprite.row_spans[r]; i < sprite.row_spans[r + 1]; ++i)
        if (sprite.spans[i].copy) return true;
    return false;
}

}  // namespace

void Draw(Canvas& dst, const Sprite& sprite, int x, int y, const Paint& paint, const Rect& clip) {
    const Rect area = Rect{x, y, x + sprite.w, y + sprite.h}.Intersect(clip).Intersect(dst.Whole());
    if (area.Empty() || (paint.see_through && paint.opacity == 0)) return;
    const Kernels& k = ActiveKernels();
    const bool plain = paint.Plain();
    const Fade fade = FadeOf(paint.m, paint.opacity);
    if (paint.see_through && area == Rect{x, y, x + sprite.w, y + sprite.h} &&
        (!plain || sprite.short_rows)) {
        // Wholly in view: each row in one run, the whole sprite in one call.
        uint32_t* out = dst.Row(y) + x;
        if (plain)
            k.blend_rows(out, dst.w, sprite.pixels.data(), sprite.w, sprite.h, sprite.runs.data());
        else
            k.fade_rows(out, dst.w, sprite.pixels.data(), sprite.w, sprite.h, sprite.runs.data(),
                        fade);
        return;
    }
    for (int ty = area.y0; ty < area.y1; ++ty) {
        const int r = ty - y;
        uint32_t* out = dst.Row(ty);
        if (!paint.see_through) {
            CopyRun(out + area.x0, sprite.StraightRow(r) + (area.x0 - x), area.x1 - area.x0, paint,
                    !sprite.HasAlpha());
            continue;
        }
        const uint32_t* row = sprite.Row(r);
        const Run run = sprite.runs[r];
        if (run.x0 == run.x1) continue;
        if (!plain || run.x1 - run.x0 <= kShortRow || !RowCopies(sprite, r)) {
            // One run from the first span to the last: the clear pixels between them blend
            // to the pixel that was there, and a call a span costs more than they do.
            const int c0 = std::max(run.x0, area.x0 - x);
            int c1 = std::min(run.x1, area.x1 - x);
            if (c0 >= c1) continue;
            // Whole blocks where the row goes on clear (past its last span, within the sprite
            // and the canvas), so the kernels need no short tail.
            const int whole = c0 + WholeBlocks(c1 - c0, k.block);
            if (c1 == run.x1 && whole <= std::min(sprite.w, dst.w - x)) c1 = whole;
            if (plain)
                k.blend(out + (x + c0), row + c0, c1 - c0);
            else
                k.fade(out + (x + c0), row + c0, c1 - c0, fade);
            continue;
        }
        for (uint32_t i = sprite.row_spans[r]; i < sprite.row_spans[r + 1]; ++i) {
            const Span& s = sprite.spans[i];
            const int c0 = std::max(s.x0, area.x0 - x), c1 = std::min(s.x1, area.x1 - x);
            if (c0 >= c1) continue;
            uint32_t* o = out + (x + c0);  // sprite column c0 on the canvas
            if (s.copy)
                std::memcpy(o, row + c0, static_cast<size_t>(c1 - c0) * 4);
            else
                k.blend(o, row + c0, c1 - c0);
        }
    }
}

void Draw(Canvas& dst, const Canvas& src, int x, int y, const Paint& paint, const Rect& clip) {
    const Rect area = Rect{x, y, x + src.w, y + src.h}.Intersect(clip).Intersect(dst.Whole());
    if (area.Empty() || (paint.see_through && paint.opacity == 0)) return;
    const int n = area.x1 - area.x0;
    for (int ty = area.y0; ty < area.y1; ++ty) {
        uint32_t* out = dst.Row(ty) + area.x0;
        const uint32_t* in = src.Row(ty - y) + (area.x0 - x);
        if (!paint.see_through)
            CopyRun(out, in, n, paint, true);
        else
            ActiveKernels().scaled(out, in, n, paint.m, paint.opacity, false);
    }
}

void Fill(Canvas& dst, const Rect& area, uint32_t rgb, const Rect& clip) {
    const Rect a = area.Intersect(clip).Intersect(dst.Whole());
    if (a.Empty()) return;
    for (int y = a.y0; y < a.y1; ++y)
        std::fill(dst.Row(y) + a.x0, dst.Row(y) + a.x1, rgb | kOpaque);
}

}  // namespace compose
