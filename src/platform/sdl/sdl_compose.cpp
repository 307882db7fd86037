// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_compose.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
bool g_wanted = true;

// Runs fn with t as SDL's render target, then puts the previous one back.
template <typename Fn>
void WithTarget(SDL_Renderer* r, SDL_Texture* t, Fn fn) {
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    if (previous != t) SDL_SetRenderTarget(r, t);
    fn();
    if (previous != t) SDL_SetRenderTarget(r, previous);
}
}  // namespace

void SetSdlCompositor(bool on) {
    g_wanted = on;
}
bool SdlCompositorWanted() {
    // FROSTMERE_COMPOSITOR=0 leaves the drawing to SDL (benchmarks compare the two).
    const char* env = std::getenv("FROSTMERE_COMPOSITOR");
    return g_wanted && !(env && std::string(env) == "0");
}

void SdlCompositor::Open(SDL_Renderer* renderer, int width, int height) {
    Close();
    // In the window's own format when it has the canvas's layout, so that SDL copies the
    // frame instead of converting it; the canvas's alpha is 255 everywhere either way.
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 format = window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888
                              ? SDL_PIXELFORMAT_RGB888
                              : SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* stream =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!stream) return;
    SDL_SetTextureBlendMode(stream, SDL_BLENDMODE_NONE);
    renderer_ = renderer;
    Surface& back = surfaces_[kBack];
    back.canvas.Resize(width, height);
    back.texture = stream;
}

void SdlCompositor::Close() {
    if (auto it = surfaces_.find(kBack); it != surfaces_.end() && it->second.texture)
        SDL_DestroyTexture(it->second.texture);  // the targets belong to the video
    surfaces_.clear();
    sprites_.clear();
    renderer_ = nullptr;
}

void SdlCompositor::AddSprite(int image, compose::Sprite sprite) {
    if (image < 0) return;
    BeforeSourceChange(image);
    if (Surface* back = Find(kBack)) back->shown_valid = false;  // it may show the old one
    ++sprites_changed_;  // a cover of the old picture is no longer one of this
    if (sprites_.size() <= static_cast<size_t>(image)) sprites_.resize(image + 1);
    sprites_[image] = std::make_unique<compose::Sprite>(std::move(sprite));
}

void SdlCompositor::AddTarget(int image, SDL_Texture* t, int w, int h) {
    if (!Active() || !t) return;
    Surface& s = surfaces_[image];
    s.canvas.Resize(w, h);
    ++s.version;  // made again after a reset: blank now
    s.texture = t;
    s.cover = {};
    s.since_cover.Reset(w, h);
    s.since_mark.Reset(w, h);
    TouchAll(s);
}

SdlCompositor::Surface* SdlCompositor::Find(int target) {
    auto it = surfaces_.find(target);
    return it == surfaces_.end() ? nullptr : &it->second;
}

bool SdlCompositor::Composes(int target) const {
    return Active() && surfaces_.count(target) != 0;
}

bool SdlCompositor::CanDraw(int image) const {
    if (!Active() || image < 0) return false;
    return (static_cast<size_t>(image) < sprites_.size() && sprites_[image]) ||
           surfaces_.count(image) != 0;
}

bool SdlCompositor::HasAlpha(int image) const {
    return image >= 0 && static_cast<size_t>(image) < sprites_.size() && sprites_[image] &&
           sprites_[image]->HasAlpha();
}

compose::Canvas& SdlCompositor::Canvas(int target, const compose::Rect& touched,
                                       const compose::Sprite* ink) {
    if (target == kBack)
        Resolve();
    else
        BeforeSourceChange(target);
    Surface& s = *Find(target);
    s.shown_valid = false;  // drawn outside the queue
    ++s.version;
    if (s.sdl_newer) ReadBack(target, s);
    if (s.stale.Set() && !s.stale.rect.Intersect(touched).Empty()) Unstale(s);
    s.canvas_newer = true;
    s.dirty = s.dirty.Union(touched.Intersect(s.canvas.Whole()));
    for (compose::Tiles* tiles : {&s.since_cover, &s.since_mark}) {
        if (ink)
            tiles->Mark(*ink, touched.x0, touched.y0);
        else
            tiles->Mark(touched);
    }
    return s.canvas;
}

void SdlCompositor::Clear(int target) {
    Surface& s = *Find(target);
    s.sdl_newer = false;  // every pixel is replaced
    if (target == kBack) {
        s.pending = true;
        s.ops.clear();
        return;
    }
    compose::Canvas& c = Canvas(target, s.canvas.Whole());
    std::fill(c.px.begin(), c.px.end(), 0xFF000000u);
}

void SdlCompositor::DrawImage(int target, int image, int x, int y, const compose::Paint& paint) {
    if (image == target || !CanDraw(image)) return;
    const Surface* src = Find(image);
    const int w = src ? src->canvas.w : sprites_[image]->w;
    const int h = src ? src->canvas.h : sprites_[image]->h;
    Surface& t = *Find(target);
    if (target == kBack && t.pending) {
        t.ops.push_back({image, x, y, w, h, paint, src ? src->version : 0u, nullptr});
        return;
    }
    const compose::Rect at{x, y, x + w, y + h};
    const bool covers = !paint.see_through && at.Intersect(t.canvas.Whole()) == t.canvas.Whole();
    const Cover cover{image, x, y, paint, src ? src->version : 0u, sprites_changed_};
    // Laid again (SDL drew nothing on it since): only where it was drawn on since, the rest
    // shows it still.
    const bool again = covers && t.cover == cover && !t.sdl_newer && !t.since_cover.All();
    const compose::Sprite* ink = paint.see_through && !src ? sprites_[image].get() : nullptr;
    compose::Canvas& c = Canvas(target, again ? compose::Rect{} : at, ink);
    if (again) {
        t.dirty = c.Whole();
        t.since_cover.ForEach(c.Whole(), [&](const compose::Rect& r) {
            DrawNow(c, image, x, y, paint, r);
            t.since_mark.Mark(r);
        });
    } else {
        DrawNow(c, image, x, y, paint, c.Whole());
    }
    if (covers) {
        t.cover = cover;
        t.since_cover.Reset(c.w, c.h);
    }
}

void SdlCompositor::TouchAll(Surface& s) {
    s.since_cover.MarkAll();
    s.since_mark.MarkAll();
}

void SdlCompositor::DrawNow(compose::Canvas& c, int image, int x, int y,
                            const compose::Paint& paint, const compose::Rect& clip) {
    if (HasSprite(image)) {
        compose::Draw(c, *sprites_[image], x, y, paint, clip);
        return;
    }
    Surface& src = *Find(image);
    if (src.sdl_newer) ReadBack(image, src);
    compose::Draw(c, src.canvas, x, y, paint, clip);
}

void SdlCompositor::DrawSprite(int target, const compose::Sprite& sprite, int x, int y,
                               const compose::Paint& paint) {
    const compose::Rect at{x, y, x + sprite.w, y + sprite.h};
    compose::Canvas& c = Canvas(target, at, paint.see_through ? &sprite : nullptr);
    compose::Draw(c, sprite, x, y, paint, c.Whole());
}

void SdlCompositor::DrawShared(int target, std::shared_ptr<const compose::Sprite> sprite,
                               unsigned id, int x, int y, const compose::Paint& paint) {
    if (!sprite) return;
    Surface& t = *Find(target);
    if (target == kBack && t.pending) {
        const int w = sprite->w, h = sprite->h;
        t.ops.push_back({-1, x, y, w, h, paint, id, std::move(sprite)});
        return;
    }
    DrawSprite(target, *sprite, x, y, paint);
}

void SdlCompositor::Fill(int target, const std::vector<SDL_Rect>& rects, uint32_t rgb) {
    for (const SDL_Rect& r : rects) {
        const compose::Rect area{r.x, r.y, r.x + r.w, r.y + r.h};
        compose::Canvas& c = Canvas(target, area);
        compose::Fill(c, area, rgb, c.Whole());
    }
}

void SdlCompositor::BeforeSdlDraw(int target) {
    if (target == kBack)
        Resolve(true);
    else if (Find(target))
        BeforeSourceChange(target);
    Surface* s = Find(target);
    if (s && s->canvas_newer) Push(target, *s);
}

void SdlCompositor::AfterSdlDraw(int target) {
    if (Surface* s = Find(target)) {
        s->sdl_newer = true;
        ++s->version;
        if (target == kBack) s->screen_kept = false;
        TouchAll(*s);
    }
}

void SdlCompositor::Push(int target, Surface& s) {
    // Only the rows and columns that changed are uploaded; a forwarded part from its canvas.
    auto upload = [&](const compose::Canvas& c, const compose::Rect& r, int dx, int dy) {
        if (r.Empty()) return;
        const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        SDL_UpdateTexture(s.texture, &rect, c.Row(r.y0 - dy) + (r.x0 - dx), c.w * 4);
        s.unshown = s.unshown.Union(r);
    };
    const compose::Rect d = s.dirty;
    if (s.forward.Set()) {
        const Forward f = s.forward;
        s.forward = {};
        UploadForward(s, f);
        // The rest of the dirty rectangle, in bands around it.
        const compose::Rect r = f.rect;
        upload(s.canvas, {d.x0, d.y0, d.x1, r.y0}, 0, 0);
        upload(s.canvas, {d.x0, r.y1, d.x1, d.y1}, 0, 0);
        upload(s.canvas, compose::Rect{d.x0, r.y0, r.x0, r.y1}.Intersect(d), 0, 0);
        upload(s.canvas, compose::Rect{r.x1, r.y0, d.x1, r.y1}.Intersect(d), 0, 0);
        s.stale = f;
    } else {
        upload(s.canvas, d, 0, 0);
        if (!d.Intersect(s.given.rect).Empty()) s.given = {};
    }
    if (target == kBack) WithTarget(renderer_, nullptr, [&] { Show(s); });
    s.dirty = {};
    s.canvas_newer = false;
}

void SdlCompositor::ReadBack(int target, Surface& s) {
    s.sdl_newer = false;
    SDL_Texture* t = target == kBack ? nullptr : s.texture;
    WithTarget(renderer_, t, [&] {
        // A scaled window's back buffer holds more pixels than the canvas: keep the canvas.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer_, &sx, &sy);
        if (t == nullptr && (sx != 1.0f || sy != 1.0f)) return;
        const SDL_Rect whole{0, 0, s.canvas.w, s.canvas.h};
        SDL_RenderReadPixels(renderer_, &whole, SDL_PIXELFORMAT_ARGB8888, s.canvas.px.data(),
                             s.canvas.w * 4);
    });
    for (uint32_t& p : s.canvas.px) p |= 0xFF000000u;
    s.dirty = s.canvas.Whole();  // the streaming texture has not seen these
    s.stale = {};
    TouchAll(s);
}
