// SPDX-License-Identifier: MIT
// The back buffer's frame: the draws queued after a clear, the part of the screen they change
// since the last frame, and the play field handed to SDL straight from its own canvas.
#include <algorithm>

#include "platform/sdl/sdl_compose.h"

compose::Rect SdlCompositor::Damage() const {
    const BackBuffer& s = back_;
    // Only what the changed pictures cover, when the same draws of the same pictures follow
    // the clear as last time; otherwise everything.
    const auto same = [](const Op& a, const Op& b) {
        return a.image == b.image && a.x == b.x && a.y == b.y && a.paint == b.paint;
    };
    if (!s.shown_valid || s.ops.size() != s.shown.size() ||
        !std::equal(s.ops.begin(), s.ops.end(), s.shown.begin(), same))
        return s.canvas.Whole();
    compose::Rect damage;
    // A shared sprite may have changed size with its pixels: where it was goes too.
    for (size_t i = 0; i < s.ops.size(); ++i)
        if (s.ops[i].source_version != s.shown[i].source_version)
            damage = damage.Union(Placed(s.ops[i])).Union(Placed(s.shown[i]));
    return damage.Intersect(s.canvas.Whole());
}

void SdlCompositor::Resolve(bool may_forward) {
    if (!Active() || !back_.pending) return;
    BackBuffer& s = back_;
    s.pending = false;
    s.canvas_newer = true;  // SDL's side drew over it since: it goes again, uploaded or not
    const compose::Rect damage = Damage();
    if (!damage.Empty()) {
        // What lies under the last copy that covers all the damage is never seen.
        size_t first = 0;
        bool covered = false;
        for (size_t i = s.ops.size(); i-- > 0 && !covered;) {
            covered = !s.ops[i].paint.see_through && Placed(s.ops[i]).Intersect(damage) == damage;
            if (covered) first = i;
        }
        if (may_forward && covered && CanForward(first, damage)) {
            // Nothing drawn after it shows there: SDL takes the damage from that canvas.
            const Op& op = s.ops[first];
            s.forward = {damage, op.image, op.x, op.y, FindTarget(op.image)->version};
        } else {
            if (!covered) compose::Fill(s.canvas, damage, 0, damage);
            for (size_t i = first; i < s.ops.size(); ++i) {
                const Op& op = s.ops[i];
                if (op.sprite)
                    compose::Draw(s.canvas, *op.sprite, op.x, op.y, op.paint, damage);
                else
                    DrawNow(s.canvas, op.image, op.x, op.y, op.paint, damage);
            }
        }
        if (s.stale.Set() && s.stale.rect.Intersect(damage) == s.stale.rect) s.stale = {};
        s.dirty = s.dirty.Union(damage);
        ++s.version;
    }
    s.shown.swap(s.ops);
    s.ops.clear();
    s.shown_valid = true;
}

bool SdlCompositor::PutsPixelsIn(const Op& op, const compose::Rect& r) const {
    const compose::Rect hit = Placed(op).Intersect(r);
    if (hit.Empty() || (op.paint.see_through && op.paint.opacity == 0)) return false;
    const compose::Sprite* sprite = op.sprite             ? op.sprite.get()
                                    : HasSprite(op.image) ? sprites_[op.image].get()
                                                          : nullptr;
    // A canvas, or a copy, sets every pixel it covers; a blend only those in its spans.
    if (!sprite || !op.paint.see_through) return true;
    for (int y = hit.y0; y < hit.y1; ++y) {
        const int row = y - op.y;
        for (uint32_t i = sprite->row_spans[row]; i < sprite->row_spans[row + 1]; ++i)
            if (sprite->spans[i].x0 + op.x < hit.x1 && sprite->spans[i].x1 + op.x > hit.x0)
                return true;
    }
    return false;
}

bool SdlCompositor::CanForward(size_t first, const compose::Rect& damage) const {
    const BackBuffer& s = back_;
    const Op& op = s.ops[first];
    if (op.sprite || HasSprite(op.image) || !op.paint.Plain() || op.paint.see_through) return false;
    // Pixels SDL lacks must lie within what it is about to get.
    if (s.stale.Set() && s.stale.rect.Intersect(damage) != s.stale.rect) return false;
    // A scaled back buffer cannot be read back, which mending the stale canvas may need.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx != 1.0f || sy != 1.0f) return false;
    for (size_t i = first + 1; i < s.ops.size(); ++i)
        if (PutsPixelsIn(s.ops[i], damage)) return false;
    return true;
}

void SdlCompositor::Unstale() {
    BackBuffer& s = back_;
    const Forward f = s.stale;
    s.stale = {};
    const Target* src = FindTarget(f.image);
    if (!src || src->version != f.version) {
        // The canvas changed since: SDL's back buffer still holds what it was given.
        ReadBack(kBack);
        return;
    }
    for (int y = f.rect.y0; y < f.rect.y1; ++y)
        std::copy_n(src->canvas.Row(y - f.dy) + (f.rect.x0 - f.dx), f.rect.x1 - f.rect.x0,
                    s.canvas.Row(y) + f.rect.x0);
}

void SdlCompositor::BeforeSourceChange(int image) {
    if (Active() && back_.pending &&
        std::any_of(back_.ops.begin(), back_.ops.end(),
                    [&](const Op& o) { return o.image == image; }))
        Resolve();
}

void SdlCompositor::UploadForward(const Forward& f) {
    BackBuffer& s = back_;
    Target& src = *FindTarget(f.image);
    if (src.sdl_newer) ReadBack(f.image);
    const compose::Rect from{f.rect.x0 - f.dx, f.rect.y0 - f.dy, f.rect.x1 - f.dx,
                             f.rect.y1 - f.dy};
    auto upload = [&](const compose::Rect& r) {
        const SDL_Rect rect{r.x0 + f.dx, r.y0 + f.dy, r.x1 - r.x0, r.y1 - r.y0};
        SDL_UpdateTexture(s.stream.get(), &rect, src.canvas.Row(r.y0) + r.x0, src.canvas.w * 4);
        s.unshown = s.unshown.Union({rect.x, rect.y, rect.x + rect.w, rect.y + rect.h});
    };
    const Forward& h = s.given;
    if (h.image == f.image && h.rect == f.rect && h.dx == f.dx && h.dy == f.dy &&
        h.version == src.mark)
        src.since_mark.ForEach(from, upload);  // SDL holds the rest already
    else
        upload(from);
    src.since_mark.Reset(src.canvas.w, src.canvas.h);
    src.mark = src.version;
    s.given = f;
    s.given.version = src.version;
}

void SdlCompositor::Show() {
    BackBuffer& s = back_;
    Screen now;
    SDL_GetRendererOutputSize(renderer_, &now.w, &now.h);
    SDL_RenderGetViewport(renderer_, &now.view);
    SDL_RenderGetScale(renderer_, &now.sx, &now.sy);
    // Scaled, SDL's copy of a part could land a pixel off from the whole's: always the whole.
    const bool unscaled = now.sx == 1.0f && now.sy == 1.0f;
    const bool kept = s.screen_kept && unscaled && now == s.screen;
    if (!kept || !s.unshown.Empty()) {
        SDL_SetTextureColorMod(s.stream.get(), 255, 255, 255);
        SDL_SetTextureAlphaMod(s.stream.get(), 255);
        const compose::Rect& u = s.unshown;
        const SDL_Rect part{u.x0, u.y0, u.x1 - u.x0, u.y1 - u.y0};
        SDL_RenderCopy(renderer_, s.stream.get(), kept ? &part : nullptr, kept ? &part : nullptr);
    }
    s.unshown = {};
    s.screen = now;
    s.screen_kept = unscaled;
}
