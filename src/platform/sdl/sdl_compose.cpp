// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_compose.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
// Composes pictures on the CPU into one canvas per target and keeps each canvas in step with SDL's
// side of it. Two flags on each surface drive this: canvas_newer means an upload is due before SDL
// draws or reads, sdl_newer means a read back is due before the next composed draw. Draws onto the
// back buffer after a Clear are queued and settled later by Resolve, while draws onto off-screen
// targets happen at once. SDL's own drawing has to stand between BeforeSdlDraw and AfterSdlDraw,
// or one side overwrites the other's pixels.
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
    // The variable can only switch the compositor off, and only as exactly "0": an empty value or
    // "00" leaves the choice to g_wanted.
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
    TexturePtr stream(
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height));
    // renderer_ is still null here, so a failed texture leaves Active() false and CanDraw refuses
    // all images.
    if (!stream) return;
    SDL_SetTextureBlendMode(stream.get(), SDL_BLENDMODE_NONE);
    renderer_ = renderer;
    back_.canvas.Resize(width, height);
    back_.stream = std::move(stream);
}

void SdlCompositor::Close() {
    back_ = {};
    targets_.clear();
    sprites_.clear();
    renderer_ = nullptr;
}

void SdlCompositor::AddSprite(int image, compose::Sprite sprite) {
    if (image < 0) return;
    // Queued draws name their picture by handle and would otherwise show the new one, so they are
    // done first.
    BeforeSourceChange(image);
    back_.shown_valid = false;  // it may show the old one
    ++sprites_changed_;         // a cover of the old picture is no longer one of this
    // Image 5 makes the vector six long; the handles skipped stay null, which HasSprite checks
    // for.
    if (sprites_.size() <= static_cast<size_t>(image)) sprites_.resize(image + 1);
    sprites_[image] = std::make_unique<compose::Sprite>(std::move(sprite));
}

void SdlCompositor::AddTarget(int image, SDL_Texture* t, int w, int h) {
    if (!Active() || !t) return;
    Target& s = targets_[image];
    s.canvas.Resize(w, h);
    ++s.version;  // made again after a reset: blank now
    s.texture = t;
    s.cover = {};
    s.since_cover.Reset(w, h);
    s.since_mark.Reset(w, h);
    TouchAll(s);
}

SdlCompositor::Surface* SdlCompositor::Find(int target) {
    if (target == kBack) return Active() ? &back_ : nullptr;
    return FindTarget(target);
}

const SdlCompositor::Surface* SdlCompositor::Find(int target) const {
    return const_cast<SdlCompositor*>(this)->Find(target);
}

SdlCompositor::Target* SdlCompositor::FindTarget(int image) {
    // A lookup with [] would create an empty target and make the image count as composed.
    auto it = targets_.find(image);
    return it == targets_.end() ? nullptr : &it->second;
}

bool SdlCompositor::Composes(int target) const {
    return Find(target) != nullptr;
}

bool SdlCompositor::CanDraw(int image) const {
    if (!Active() || image < 0) return false;
    return HasSprite(image) || targets_.count(image) != 0;
}

bool SdlCompositor::HasAlpha(int image) const {
    return HasSprite(image) && sprites_[image]->HasAlpha();
}

// Gives the canvas ready for writing; the target must be one that Composes accepts, as Find's
// result is used unchecked. The order matters: queued draws that read this target are settled
// while it still has its old pixels, then SDL's newer pixels are read in, and only then is the new
// change recorded.
compose::Canvas& SdlCompositor::Canvas(int target, const compose::Rect& touched,
                                       const compose::Sprite* ink) {
    if (target == kBack)
        Resolve();
    else
        BeforeSourceChange(target);
    Surface& s = *Find(target);
    ++s.version;
    if (s.sdl_newer) ReadBack(target);
    if (target == kBack) {
        back_.shown_valid = false;  // drawn outside the queue
        // Forwarded pixels missing from the canvas are fetched only if this draw touches them; a
        // draw beside them leaves them with SDL.
        if (back_.stale.Set() && !back_.stale.rect.Intersect(touched).Empty()) Unstale();
    } else {
        Target& t = *FindTarget(target);
        // The two tile sets are emptied at different times, one by a new cover and one by a
        // forwarded upload, so a change has to go into both.
        for (compose::Tiles* tiles : {&t.since_cover, &t.since_mark}) {
            if (ink)
                tiles->Mark(*ink, touched.x0, touched.y0);
            else
                tiles->Mark(touched);
        }
    }
    s.canvas_newer = true;
    s.dirty = s.dirty.Union(touched.Intersect(s.canvas.Whole()));
    return s.canvas;
}

void SdlCompositor::Clear(int target) {
    Surface& s = *Find(target);
    // Dropped before Canvas is called, which would otherwise read back pixels that are about to be
    // overwritten.
    s.sdl_newer = false;  // every pixel is replaced
    if (target == kBack) {
        // The back buffer is not filled here: Resolve fills it only where no opaque draw covers
        // the damage. A second Clear before that throws away the draws queued in between.
        back_.pending = true;
        back_.ops.clear();
        return;
    }
    compose::Canvas& c = Canvas(target, s.canvas.Whole());
    std::fill(c.px.begin(), c.px.end(), 0xFF000000u);
}

void SdlCompositor::DrawImage(int target, int image, int x, int y, const compose::Paint& paint) {
    if (image == target || !CanDraw(image)) return;
    const Target* src = FindTarget(image);
    const int w = src ? src->canvas.w : sprites_[image]->w;
    const int h = src ? src->canvas.h : sprites_[image]->h;
    // Sprites have no version of their own and give 0; a replaced sprite is noticed through
    // shown_valid and sprites_changed_ instead.
    const unsigned source_version = src ? src->version : 0u;
    const compose::Rect at{x, y, x + w, y + h};
    if (target == kBack) {
        if (back_.pending) {
            back_.ops.push_back({image, x, y, w, h, paint, source_version, nullptr});
            return;
        }
        compose::Canvas& c = Canvas(kBack, at);
        DrawNow(c, image, x, y, paint, c.Whole());
        return;
    }
    Target& t = *FindTarget(target);
    // A 300 by 200 picture at (-50, -20) spans (-50, -20) to (250, 180); cut to a 100 by 80 canvas
    // that is the whole canvas, so it covers.
    const bool covers = !paint.see_through && at.Intersect(t.canvas.Whole()) == t.canvas.Whole();
    const Cover cover{image, x, y, paint, source_version, sprites_changed_};
    // Laid again (SDL drew nothing on it since): only where it was drawn on since, the rest
    // shows it still.
    const bool again = covers && t.cover == cover && !t.sdl_newer && !t.since_cover.All();
    const compose::Sprite* ink = paint.see_through && !src ? sprites_[image].get() : nullptr;
    // With an unchanged cover the rectangle is empty, so that Canvas marks no tiles: marking the
    // whole picture would make the loop below redraw everything.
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
        // Tiles are counted afresh from this cover. A draw that does not cover leaves t.cover in
        // place and only adds its tiles, which the next equal cover repairs.
        t.since_cover.Reset(c.w, c.h);
    }
}

void SdlCompositor::TouchAll(Target& t) {
    t.since_cover.MarkAll();
    t.since_mark.MarkAll();
}

// Draws within clip and records nothing as changed: the caller has to mark the dirty area, tiles
// and version itself, as Canvas and Resolve do.
void SdlCompositor::DrawNow(compose::Canvas& c, int image, int x, int y,
                            const compose::Paint& paint, const compose::Rect& clip) {
    if (HasSprite(image)) {
        compose::Draw(c, *sprites_[image], x, y, paint, clip);
        return;
    }
    Target& src = *FindTarget(image);
    if (src.sdl_newer) ReadBack(image);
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
    if (target == kBack && back_.pending) {
        const int w = sprite->w, h = sprite->h;
        // Image -1 marks an op that carries its own sprite. The shared pointer keeps the pixels
        // alive while queued, and afterwards in shown, until a later Resolve replaces that list.
        back_.ops.push_back({-1, x, y, w, h, paint, id, std::move(sprite)});
        return;
    }
    DrawSprite(target, *sprite, x, y, paint);
}

void SdlCompositor::Fill(int target, const std::vector<SDL_Rect>& rects, uint32_t rgb) {
    for (const SDL_Rect& r : rects) {
        const compose::Rect area{r.x, r.y, r.x + r.w, r.y + r.h};
        // Asked for once per rectangle, so that an off-screen target marks only the tiles under
        // each one and not those between them.
        compose::Canvas& c = Canvas(target, area);
        compose::Fill(c, area, rgb, c.Whole());
    }
}

// Does nothing for an image that is not composed. Resolve may forward here because it also sets
// canvas_newer, so the Push below follows at once and uses up the forward.
void SdlCompositor::BeforeSdlDraw(int target) {
    if (target == kBack)
        Resolve(true);
    else if (Find(target))
        BeforeSourceChange(target);
    Surface* s = Find(target);
    if (s && s->canvas_newer) Push(target);
}

void SdlCompositor::AfterSdlDraw(int target) {
    Surface* s = Find(target);
    if (!s) return;
    // Where SDL drew is unknown, so the whole surface counts as changed: the next Show copies the
    // full texture, and an off-screen target loses its reusable cover.
    s->sdl_newer = true;
    ++s->version;
    if (target == kBack)
        back_.screen_kept = false;
    else
        TouchAll(*FindTarget(target));
}

void SdlCompositor::Push(int target) {
    if (target == kBack)
        PushBack();
    else
        PushTarget(*FindTarget(target));
}

void SdlCompositor::PushTarget(Target& t) {
    // Only the rows and columns that changed are uploaded.
    const compose::Rect d = t.dirty;
    if (!d.Empty()) {
        const SDL_Rect rect{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        // The pitch is the full canvas row in bytes, four a pixel, even for a narrow part. A dirty
        // area from (8, 2) to (24, 10) sends 16 by 8 pixels starting at row 2, column 8.
        SDL_UpdateTexture(t.texture, &rect, t.canvas.Row(d.y0) + d.x0, t.canvas.w * 4);
    }
    t.dirty = {};
    t.canvas_newer = false;
}

void SdlCompositor::PushBack() {
    BackBuffer& s = back_;
    // Only the rows and columns that changed are uploaded; a forwarded part from its canvas.
    auto upload = [&](const compose::Rect& r) {
        if (r.Empty()) return;
        const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        SDL_UpdateTexture(s.stream.get(), &rect, s.canvas.Row(r.y0) + r.x0, s.canvas.w * 4);
        s.unshown = s.unshown.Union(r);
    };
    const compose::Rect d = s.dirty;
    if (s.forward.Set()) {
        const Forward f = s.forward;
        s.forward = {};
        UploadForward(f);
        // The rest of the dirty rectangle, in bands around it.
        const compose::Rect r = f.rect;
        // With d (0, 0, 640, 480) and r (100, 50, 600, 400) the bands are rows 0 to 50 and 400 to
        // 480 at full width, then columns 0 to 100 and 600 to 640 between them. Empty bands are
        // skipped by upload.
        upload({d.x0, d.y0, d.x1, r.y0});
        upload({d.x0, r.y1, d.x1, d.y1});
        upload(compose::Rect{d.x0, r.y0, r.x0, r.y1}.Intersect(d));
        upload(compose::Rect{r.x1, r.y0, d.x1, r.y1}.Intersect(d));
        // The back canvas never received these pixels; Canvas mends them through Unstale when a
        // draw needs them.
        s.stale = f;
    } else {
        upload(d);
        // An ordinary upload has overwritten some of the forwarded pixels, so the next forward may
        // not send just its changed tiles.
        if (!d.Intersect(s.given.rect).Empty()) s.given = {};
    }
    WithTarget(renderer_, nullptr, [&] { Show(); });
    s.dirty = {};
    s.canvas_newer = false;
}

// Replaces the whole canvas, so its own changes must have gone to SDL before SDL drew, which
// BeforeSdlDraw sees to.
void SdlCompositor::ReadBack(int target) {
    Surface& s = *Find(target);
    s.sdl_newer = false;
    Target* off = target == kBack ? nullptr : FindTarget(target);
    WithTarget(renderer_, off ? off->texture : nullptr, [&] {
        // A scaled window's back buffer holds more pixels than the canvas: keep the canvas.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer_, &sx, &sy);
        if (!off && (sx != 1.0f || sy != 1.0f)) return;
        const SDL_Rect whole{0, 0, s.canvas.w, s.canvas.h};
        SDL_RenderReadPixels(renderer_, &whole, SDL_PIXELFORMAT_ARGB8888, s.canvas.px.data(),
                             s.canvas.w * 4);
    });
    // Canvases are opaque, so whatever alpha SDL returns is forced to 255.
    for (uint32_t& p : s.canvas.px) p |= 0xFF000000u;
    s.dirty = s.canvas.Whole();  // SDL's other side has not seen these
    if (off)
        TouchAll(*off);
    else
        back_.stale = {};
}
