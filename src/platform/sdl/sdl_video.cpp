// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_video.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/sdl/sdl_renderer_choice.h"
#include "platform/web/web_frame.h"
#include "platform/web/web_page.h"

namespace {

constexpr int kMaxRadius = 1 << 14;
// Stretched pictures kept for the software renderer, at most this many pixels in all.
constexpr long kMaxStretchedPixels = 4 << 20;

// Vsync only keeps a 60 Hz display from tearing; the pacer keeps the time either way.
bool DisplayRunsAt60(SDL_Window* window) {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return false;
    return mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
}

Uint8 Scale(unsigned channel, int by) {
    return static_cast<Uint8>(channel * by / 255);
}

}  // namespace

bool SdlVideo::Open(const KitSettings& settings) {
    // Smooth when the window is resized and in stretched draws; 1:1 copies stay exact.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const RendererChoice choice = ChooseRenderer();
    Uint32 flags = SDL_WINDOW_SHOWN;
    // A page's canvas keeps its 800 x 600 and the page scales it: a resizable SDL window there
    // would take the browser window's shape.
    if (settings.resizable && !web::kPage) flags |= SDL_WINDOW_RESIZABLE;
    window_.reset(SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags));
    if (!window_) return false;
    if (settings.icon_id != 0) {
        // The asset tools make the icon set; without it the window simply has none.
        int w = 0, h = 0;
        const auto png = ReadPicture("image/icon64.png", &w, &h);
        if (const SurfacePtr icon{png ? SurfaceFromPng(*png) : nullptr})
            SDL_SetWindowIcon(window_.get(), icon.get());
    }
    renderer_.reset(CreateChosenRenderer(window_.get(), choice, DisplayRunsAt60(window_.get()),
                                         &renderer_name_));
    if (!renderer_) {
        window_.reset();
        return false;
    }
    SDL_RendererInfo info;
    software_ =
        SDL_GetRendererInfo(renderer_.get(), &info) == 0 && SDL_strcmp(info.name, "software") == 0;
    if (software_ && SdlCompositorWanted())
        compose_.Open(renderer_.get(), settings.width, settings.height);
    images_.Open(renderer_.get(), &compose_);
    // Letterboxed: the picture keeps its aspect in a resized window.
    if (settings.scale_on_resize)
        SDL_RenderSetLogicalSize(renderer_.get(), settings.width, settings.height);
    target_ = kBackBuffer;
    SetBlend(BlendMode::none, 255);
    SetBrightness(255, 255, 255);
    Clear();
    return true;
}

void SdlVideo::Close() {
    images_.Close();
    compose_.Close();
    stretched_.clear();
    renderer_.reset();
    window_.reset();
    target_ = kBackBuffer;
    ForgetRendererInUse();
}

void SdlVideo::SetDrawTarget(int image) {
    if (!renderer_) return;
    if (image == kBackBuffer) {
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        target_ = image;
        return;
    }
    const Image* im = images_.Find(image);
    SDL_Texture* texture = im ? images_.Target(*im) : nullptr;
    if (!texture) return;
    SDL_SetRenderTarget(renderer_.get(), texture);
    target_ = image;
}

void SdlVideo::Clear() {
    if (!renderer_) return;
    if (compose_.Composes(target_)) {
        compose_.Clear(target_);
        return;
    }
    const Image* im = target_ == kBackBuffer ? nullptr : images_.Find(target_);
    const bool clear_alpha = im && images_.HasAlpha(*im);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, clear_alpha ? 0 : 255);
    SDL_RenderClear(renderer_.get());
}

void SdlVideo::Present() {
    if (!renderer_) return;
    compose_.BeforePresent();
    if (!PresentOnPage()) SDL_RenderPresent(renderer_.get());
    images_.StartDecoding();
    images_.FinishDecoded();
}

bool SdlVideo::PresentOnPage() {
    if constexpr (web::kPage) {
        if (!software_) return false;
        SDL_Surface* s = SDL_GetWindowSurface(window_.get());
        if (!s || s->format->format != SDL_PIXELFORMAT_XBGR8888 || s->pitch != s->w * 4 ||
            SDL_RenderFlush(renderer_.get()) != 0)
            return false;
        web::PutFrame(static_cast<uint32_t*>(s->pixels), s->w, s->h);
        return true;
    }
    return false;
}

void SdlVideo::RebuildTextures(bool device_lost) {
    if (!renderer_) return;
    stretched_.clear();
    images_.RebuildTextures(device_lost);
    const int target = target_;
    target_ = kBackBuffer;
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    SetDrawTarget(target);
}

SDL_Texture* SdlVideo::Prepare(const Image& image, bool transparent) {
    SDL_Texture* t = images_.SdlTexture(image);
    // An opaque draw copies every pixel, alpha 0 or not, unless a blend asks for see-through.
    // A picture with no alpha is copied either way: blending it would change nothing and costs
    // the software renderer thirty times as much.
    if (t) Modulate(t, (transparent && images_.HasAlpha(image)) || Faded());
    return t;
}

void SdlVideo::Modulate(SDL_Texture* t, bool see_through) {
    SDL_SetTextureBlendMode(t, see_through ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(blend_alpha_ ? opacity_ : 255));
    SDL_SetTextureColorMod(t, static_cast<Uint8>(bright_[0]), static_cast<Uint8>(bright_[1]),
                           static_cast<Uint8>(bright_[2]));
}

const SdlVideo::Stretched* SdlVideo::StretchedImage(int image, int w, int h) {
    for (Stretched& s : stretched_)
        if (s.image == image && s.w == w && s.h == h) {
            s.last_use = ++stretch_uses_;
            return &s;
        }
    if (static_cast<long>(w) * h > kMaxStretchedPixels) return nullptr;
    // Room for it: the least recently used go first.
    auto pixels = [this] {
        long n = 0;
        for (const Stretched& s : stretched_) n += static_cast<long>(s.w) * s.h;
        return n;
    };
    while (!stretched_.empty() && pixels() + static_cast<long>(w) * h > kMaxStretchedPixels) {
        auto oldest = std::min_element(
            stretched_.begin(), stretched_.end(),
            [](const Stretched& a, const Stretched& b) { return a.last_use < b.last_use; });
        stretched_.erase(oldest);
    }
    // Stretched as the renderer stretches before it blends: into the picture's own format,
    // nothing modulated or blended.
    const Image& im = *images_.Find(image);
    SDL_Texture* source = images_.SdlTexture(im);
    Uint32 format = 0;
    SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
    const TexturePtr t(SDL_CreateTexture(renderer_.get(), format, SDL_TEXTUREACCESS_TARGET, w, h));
    const SurfacePtr argb(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!t || !argb) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_.get());
    SDL_SetRenderTarget(renderer_.get(), t.get());
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    const SDL_Rect whole{0, 0, w, h};
    SDL_RenderCopy(renderer_.get(), source, &im.src, &whole);
    // The compositor keeps its own copy of the pixels; SDL's would only take memory.
    const bool read = SDL_RenderReadPixels(renderer_.get(), nullptr, argb->format->format,
                                           argb->pixels, argb->pitch) == 0;
    SDL_SetRenderTarget(renderer_.get(), previous);
    if (!read) return nullptr;
    stretched_.push_back({image, w, h, ++stretch_uses_,
                          compose::MakeSprite(static_cast<const uint32_t*>(argb->pixels),
                                              argb->pitch / 4, 0, 0, w, h)});
    return &stretched_.back();
}

bool SdlVideo::IsCurrentTarget(const Image& image) const {
    const SDL_Texture* t = images_.Target(image);
    return t && t == SDL_GetRenderTarget(renderer_.get());
}

void SdlVideo::DrawImage(int x, int y, int image, bool transparent) {
    const Image* im = renderer_ ? images_.Ready(image) : nullptr;
    // An image drawn onto itself has no defined result; skip it.
    if (!im || IsCurrentTarget(*im)) return;
    if (compose_.Composes(target_) && compose_.CanDraw(image)) {
        compose_.DrawImage(target_, image, x, y,
                           PaintFor((transparent && compose_.HasAlpha(image)) || Faded()));
        return;
    }
    const SdlDrawing sdl(compose_, target_, image);
    const SDL_Rect dst{x, y, im->src.w, im->src.h};
    if (SDL_Texture* t = Prepare(*im, transparent))
        SDL_RenderCopy(renderer_.get(), t, &im->src, &dst);
}

void SdlVideo::DrawImageStretched(float x1, float y1, float x2, float y2, int image,
                                  bool transparent) {
    const Image* im = renderer_ ? images_.Ready(image) : nullptr;
    if (!im || IsCurrentTarget(*im)) return;
    if (compose_.Composes(target_) && compose_.HasSprite(image) && x1 <= x2 && y1 <= y2) {
        // Whole pixels, cut the way the software renderer cuts them.
        const int x = static_cast<int>(x1), y = static_cast<int>(y1);
        const int w = static_cast<int>(x2 - x1), h = static_cast<int>(y2 - y1);
        if (w <= 0 || h <= 0) return;
        // Nothing to stretch for a patch out of sight (each costs milliseconds the first time).
        if (compose::Rect{x, y, x + w, y + h}.Intersect(compose_.Whole(target_)).Empty()) return;
        if (const Stretched* kept = StretchedImage(image, w, h)) {
            compose_.DrawSprite(target_, kept->sprite, x, y,
                                PaintFor((transparent && compose_.HasAlpha(image)) || Faded()));
            return;
        }
    }
    const SdlDrawing sdl(compose_, target_, image);
    SDL_Texture* t = Prepare(*im, transparent);
    if (!t) return;
    // Corners given the wrong way round mirror the picture.
    int flip = SDL_FLIP_NONE;
    if (x2 < x1) {
        std::swap(x1, x2);
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (y2 < y1) {
        std::swap(y1, y2);
        flip |= SDL_FLIP_VERTICAL;
    }
    const SDL_FRect dst{x1, y1, x2 - x1, y2 - y1};
    SDL_RenderCopyExF(renderer_.get(), t, &im->src, &dst, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlVideo::SetShapeColour(unsigned colour) {
    SDL_SetRenderDrawBlendMode(renderer_.get(),
                               blend_alpha_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_.get(), Scale((colour >> 16) & 255, bright_[0]),
                           Scale((colour >> 8) & 255, bright_[1]), Scale(colour & 255, bright_[2]),
                           static_cast<Uint8>(blend_alpha_ ? opacity_ : 255));
}

bool SdlVideo::ComposeShape(const std::string& key, int top,
                            const std::vector<std::pair<int, int>>& rows, unsigned colour) {
    if (!blend_alpha_ || !compose_.Composes(target_)) return false;
    auto it = shapes_.find(key);
    if (it == shapes_.end()) {
        int left = INT_MAX, right = INT_MIN;
        for (const auto& [x0, x1] : rows)
            if (x0 < x1) {
                left = std::min(left, x0);
                right = std::max(right, x1);
            }
        if (left >= right) return true;  // nothing to draw
        const int w = right - left, h = static_cast<int>(rows.size());
        std::vector<uint32_t> argb(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        const uint32_t pixel = 0xFF000000u | (colour & 0xFFFFFFu);
        for (int y = 0; y < h; ++y) {
            const auto [x0, x1] = rows[static_cast<size_t>(y)];
            for (int x = x0; x < x1; ++x)
                argb[static_cast<size_t>(y) * static_cast<size_t>(w) +
                     static_cast<size_t>(x - left)] = pixel;
        }
        // A few boxes and rings a frame; a screen that makes new ones each frame starts over.
        if (shapes_.size() > 256) shapes_.clear();
        // Apart from the text lines' numbers, which count up from 1.
        const unsigned id = 0x80000000u + ++next_shape_id_;
        it = shapes_
                 .emplace(key, Shape{std::make_shared<const compose::Sprite>(
                                         compose::MakeSprite(argb.data(), w, 0, 0, w, h)),
                                     id, left, top})
                 .first;
    }
    compose_.DrawShared(target_, it->second.sprite, it->second.id, it->second.x, it->second.y,
                        PaintFor(true));
    return true;
}

void SdlVideo::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour,
                            bool filled) {
    if (!renderer_) return;
    if (filled && blend_alpha_ && compose_.Composes(target_)) {
        // Each row's pixels whose centres lie inside the triangle, as SDL fills one.
        const int top = std::min({y1, y2, y3}), bottom = std::max({y1, y2, y3});
        std::vector<std::pair<int, int>> rows;
        const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
        for (int y = top; y < bottom; ++y) {
            const double cy = y + 0.5;
            double lo = 1e9, hi = -1e9;
            for (int e = 0; e < 3; ++e) {
                const double ax = xs[e], ay = ys[e], bx = xs[(e + 1) % 3], by = ys[(e + 1) % 3];
                if ((cy < ay) == (cy < by)) continue;  // the row misses this edge
                const double x = ax + (cy - ay) * (bx - ax) / (by - ay);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            rows.emplace_back(static_cast<int>(std::ceil(lo - 0.5)),
                              static_cast<int>(std::ceil(hi - 0.5)));
        }
        char key[96];
        std::snprintf(key, sizeof key, "t%d,%d,%d,%d,%d,%d,%06x", x1, y1, x2, y2, x3, y3,
                      colour & 0xFFFFFFu);
        if (ComposeShape(key, top, rows, colour)) return;
    }
    const SdlDrawing sdl(compose_, target_);
    SetShapeColour(colour);
    if (!filled) {
        const SDL_Point outline[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}};
        SDL_RenderDrawLines(renderer_.get(), outline, 4);
        return;
    }
    SDL_Color c;
    SDL_GetRenderDrawColor(renderer_.get(), &c.r, &c.g, &c.b, &c.a);
    auto vertex = [&](int x, int y) {
        return SDL_Vertex{SDL_FPoint{static_cast<float>(x), static_cast<float>(y)}, c,
                          SDL_FPoint{0, 0}};
    };
    const SDL_Vertex v[3] = {vertex(x1, y1), vertex(x2, y2), vertex(x3, y3)};
    SDL_RenderGeometry(renderer_.get(), nullptr, v, 3, nullptr, 0);
}

void SdlVideo::DrawCircle(int x, int y, int radius, unsigned colour, bool filled, int thickness) {
    if (!renderer_ || radius < 0) return;
    radius = std::min(radius, kMaxRadius);
    SetShapeColour(colour);
    // A pixel belongs to the disc when dx^2 + dy^2 <= r^2 + r: round at every size.
    auto half_width = [](int r, int dy) {
        return static_cast<int>(std::sqrt(static_cast<double>(r) * r + r - double{1} * dy * dy));
    };
    const int inner = filled ? -1 : radius - std::max(thickness, 1);
    std::vector<SDL_Rect> spans;
    spans.reserve(static_cast<size_t>(radius) * 4 + 2);
    for (int dy = -radius; dy <= radius; ++dy) {
        const int outer_half = half_width(radius, dy);
        if (inner < 0 || std::abs(dy) > inner) {
            spans.push_back({x - outer_half, y + dy, 2 * outer_half + 1, 1});
            continue;
        }
        // A ring: the row minus the inner disc's part of it.
        const int inner_half = half_width(inner, dy);
        const int w = outer_half - inner_half;
        if (w <= 0) continue;
        spans.push_back({x - outer_half, y + dy, w, 1});
        spans.push_back({x + inner_half + 1, y + dy, w, 1});
    }
    if (blend_alpha_ && compose_.Composes(target_)) {
        std::vector<std::pair<int, int>> rows(static_cast<size_t>(2 * radius + 1), {0, 0});
        for (const SDL_Rect& s : spans) {
            auto& [x0, x1] = rows[static_cast<size_t>(s.y - (y - radius))];
            x0 = x0 == x1 ? s.x : std::min(x0, s.x);
            x1 = std::max(x1, s.x + s.w);
        }
        // A ring's rows hold its hole: those rows are drawn as two spans each by SDL.
        if (inner < 0) {
            char key[64];
            std::snprintf(key, sizeof key, "c%d,%d,%d,%06x", x, y, radius, colour & 0xFFFFFFu);
            if (ComposeShape(key, y - radius, rows, colour)) return;
        }
    }
    // Unblended, a disc is plain fills, which the compositor does alike.
    if (compose_.Composes(target_) && !blend_alpha_) {
        compose_.Fill(target_, spans,
                      static_cast<uint32_t>(Scale((colour >> 16) & 255, bright_[0])) << 16 |
                          static_cast<uint32_t>(Scale((colour >> 8) & 255, bright_[1])) << 8 |
                          Scale(colour & 255, bright_[2]));
        return;
    }
    const SdlDrawing sdl(compose_, target_);
    SDL_RenderFillRects(renderer_.get(), spans.data(), static_cast<int>(spans.size()));
}

void SdlVideo::SetBlend(BlendMode mode, int opacity) {
    blend_alpha_ = mode == BlendMode::alpha;
    opacity_ = opacity;
}

void SdlVideo::SetBrightness(int r, int g, int b) {
    bright_[0] = r;
    bright_[1] = g;
    bright_[2] = b;
}

void SdlVideo::DrawTransparentTexture(SDL_Texture* texture, const SDL_Rect& dst) {
    if (!renderer_ || !texture) return;
    const SdlDrawing sdl(compose_, target_);
    Modulate(texture, true);
    SDL_RenderCopy(renderer_.get(), texture, nullptr, &dst);
}

void SdlVideo::DrawComposedText(std::shared_ptr<const compose::Sprite> line, unsigned id, int x,
                                int y) {
    if (ComposesTarget()) compose_.DrawShared(target_, std::move(line), id, x, y, PaintFor(true));
}

compose::Paint SdlVideo::PaintFor(bool see_through) const {
    compose::Paint p;
    // The canvas holds B, G, R, A in that order.
    p.m[0] = static_cast<uint16_t>(bright_[2]);
    p.m[1] = static_cast<uint16_t>(bright_[1]);
    p.m[2] = static_cast<uint16_t>(bright_[0]);
    p.opacity = static_cast<uint16_t>(blend_alpha_ ? opacity_ : 255);
    p.see_through = see_through;
    return p;
}
