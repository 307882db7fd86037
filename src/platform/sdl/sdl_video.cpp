// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_video.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/assets/media_budget.h"
#include "platform/sdl/sdl_image_loader.h"
#include "platform/sdl/sdl_renderer_choice.h"
#include "platform/web/web_frame.h"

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
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!window_) return false;
    if (settings.icon_id != 0) {
        // The asset tools make the icon set; without it the window simply has none.
        int w = 0, h = 0;
        const auto png = ReadPicture("image/icon64.png", &w, &h);
        if (SDL_Surface* icon = png ? SurfaceFromPng(*png) : nullptr) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    renderer_ = CreateChosenRenderer(window_, choice, DisplayRunsAt60(window_), &renderer_name_);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && SDL_strcmp(info.name, "software") == 0;
    if (software_ && SdlCompositorWanted())
        compose_.Open(renderer_, settings.width, settings.height);
    // Letterboxed: the picture keeps its aspect in a resized window.
    if (settings.scale_on_resize)
        SDL_RenderSetLogicalSize(renderer_, settings.width, settings.height);
    target_ = kBackBuffer;
    SetBlend(BlendMode::none, 255);
    SetBrightness(255, 255, 255);
    Clear();
    return true;
}

void SdlVideo::Close() {
    StopDecoding();
    compose_.Close();
    stretched_.clear();
    for (Texture& t : textures_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        SDL_FreeSurface(t.pixels);
    }
    textures_.clear();
    images_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    target_ = kBackBuffer;
    ForgetRendererInUse();
}

void SdlVideo::StopDecoding() {
    loader_.Stop();
    for (Texture& t : textures_) t.job = -1;
    pending_ = 0;
}

void SdlVideo::SetDrawTarget(int image) {
    if (!renderer_) return;
    if (image == kBackBuffer) {
        SDL_SetRenderTarget(renderer_, nullptr);
        target_ = image;
        return;
    }
    const Image* im = Find(image);
    if (!im || !textures_[im->texture].target || !textures_[im->texture].texture) return;
    SDL_SetRenderTarget(renderer_, textures_[im->texture].texture);
    target_ = image;
}

void SdlVideo::Clear() {
    if (!renderer_) return;
    if (compose_.Composes(target_)) {
        compose_.Clear(target_);
        return;
    }
    const Image* im = target_ == kBackBuffer ? nullptr : Find(target_);
    const bool clear_alpha = im && textures_[im->texture].alpha;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, clear_alpha ? 0 : 255);
    SDL_RenderClear(renderer_);
}

void SdlVideo::Present() {
    if (!renderer_) return;
    compose_.BeforePresent();
    SDL_RenderPresent(renderer_);
    // The first frame is out: the other pictures decode while the title shows.
    loader_.Start();
    FinishDecoded();
}

void SdlVideo::RebuildTextures(bool device_lost) {
    if (!renderer_) return;
    stretched_.clear();
    for (size_t i = 0; i < textures_.size(); ++i) Finish(static_cast<int>(i));
    for (Texture& t : textures_) {
        // Pixels not made a texture yet are still whole.
        if (!t.target && (!device_lost || t.pixels)) continue;
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = t.target ? CreateTarget(t.w, t.h, t.alpha) : ReloadTexture(t.path);
    }
    const int target = target_;
    target_ = kBackBuffer;
    SDL_SetRenderTarget(renderer_, nullptr);
    SetDrawTarget(target);
}

SDL_Texture* SdlVideo::CreateTarget(int w, int h, bool alpha) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
                          SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    // A new target starts black (or clear), like a fresh back buffer.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, t);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, alpha ? 0 : 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    return t;
}

SDL_Texture* SdlVideo::ReloadTexture(const std::string& path) {
    int w = 0, h = 0;
    auto bytes = ReadPicture(path, &w, &h);
    if (!bytes) return nullptr;
    PictureJob job;
    job.bytes = std::move(*bytes);
    const DecodedPicture p = DecodePicture(std::move(job));
    return p.surface ? SDL_CreateTextureFromSurface(renderer_, p.surface) : nullptr;
}

int SdlVideo::AddTexture(Texture t) {
    textures_.push_back(std::move(t));
    return static_cast<int>(textures_.size()) - 1;
}

int SdlVideo::AddImage(int texture, const SDL_Rect& src) {
    Image im;
    im.texture = texture;
    im.src = src;
    images_.push_back(std::move(im));
    return static_cast<int>(images_.size()) - 1;
}

int SdlVideo::LoadPicture(const std::string& path, int count, int columns, int rows, int cell_w,
                          int cell_h, int* handles) {
    Texture t;
    t.path = path;
    auto bytes = ReadPicture(path, &t.w, &t.h);
    if (!bytes || !media::TakeDecoded(path, std::size_t{4} * static_cast<unsigned>(t.w) *
                                                static_cast<unsigned>(t.h)))
        return -1;
    if (cell_w == 0) {  // the whole picture
        cell_w = t.w;
        cell_h = t.h;
    }
    if (columns * cell_w > t.w || rows * cell_h > t.h) return -1;
    PictureJob job;
    job.bytes = std::move(*bytes);
    job.sprites = compose_.Active();
    // Cells share the one texture: a cell is only a source rectangle.
    for (int i = 0; i < count; ++i)
        job.cells.push_back({(i % columns) * cell_w, (i / columns) * cell_h, cell_w, cell_h});
    t.first_image = static_cast<int>(images_.size());
    t.images = count;
    const int texture = AddTexture(std::move(t));
    for (int i = 0; i < count; ++i) handles[i] = AddImage(texture, job.cells[i]);
    textures_[texture].job = loader_.Add(std::move(job));
    ++pending_;
    if (!PictureLoader::kOnWorker) Finish(texture);
    return 0;
}

void SdlVideo::Finish(int texture) {
    Texture& t = textures_[static_cast<size_t>(texture)];
    if (t.job < 0) return;
    DecodedPicture p = loader_.Take(t.job);
    t.job = -1;
    --pending_;
    // A picture that did not decode is lost alone: its images draw nothing.
    if (!p.surface) return;
    t.alpha = p.alpha;
    if (p.sprites.size() == static_cast<size_t>(t.images)) {
        // The compositor draws every cell: SDL's copy waits until something asks for it.
        std::swap(t.pixels, p.surface);
    } else {
        t.texture = SDL_CreateTextureFromSurface(renderer_, p.surface);
        if (!t.texture) return;
    }
    for (size_t cell = 0; cell < p.sprites.size(); ++cell)
        compose_.AddSprite(t.first_image + static_cast<int>(cell), std::move(p.sprites[cell]));
}

SDL_Texture* SdlVideo::SdlTexture(Texture& t) {
    if (!t.texture && t.pixels) {
        t.texture = SDL_CreateTextureFromSurface(renderer_, t.pixels);
        SDL_FreeSurface(t.pixels);
        t.pixels = nullptr;
    }
    return t.texture;
}

void SdlVideo::FinishDecoded() {
    if (pending_ == 0) return;
    // A few milliseconds a frame, so that the title keeps its pace while the rest arrives; a
    // picture drawn before its turn is finished when drawn.
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 budget = SDL_GetPerformanceFrequency() * 3 / 1000;
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (textures_[i].job < 0 || !loader_.Done(textures_[i].job)) continue;
        Finish(static_cast<int>(i));
        if (SDL_GetPerformanceCounter() - start > budget) return;
    }
}

int SdlVideo::LoadImage(const std::string& path) {
    int image = -1;
    if (!renderer_ || LoadPicture(path, 1, 1, 1, 0, 0, &image) != 0) return -1;
    return image;
}

int SdlVideo::LoadImageGrid(const std::string& path, int count, int columns, int rows, int cell_w,
                            int cell_h, int* handles) {
    if (!renderer_ || count <= 0 || columns <= 0 || rows <= 0 || cell_w <= 0 || cell_h <= 0 ||
        count > columns * rows)
        return -1;
    return LoadPicture(path, count, columns, rows, cell_w, cell_h, handles);
}

void SdlVideo::DecodeSoon(int image) {
    const Image* im = Find(image);
    if (im && textures_[static_cast<size_t>(im->texture)].job >= 0)
        loader_.Prefer(textures_[static_cast<size_t>(im->texture)].job);
}

int SdlVideo::MakeOffscreenImage(int width, int height, bool alpha) {
    if (!renderer_ || width <= 0 || height <= 0) return -1;
    Texture t;
    t.target = true;
    t.alpha = alpha;
    t.w = width;
    t.h = height;
    t.texture = CreateTarget(width, height, alpha);
    if (!t.texture) return -1;
    SDL_Texture* texture = t.texture;
    const int image = AddImage(AddTexture(std::move(t)), SDL_Rect{0, 0, width, height});
    // Without alpha it is composed like the back buffer.
    if (!alpha) compose_.AddTarget(image, texture, width, height);
    return image;
}

const SdlVideo::Image* SdlVideo::Find(int image) const {
    if (image < 0 || image >= static_cast<int>(images_.size())) return nullptr;
    return &images_[static_cast<size_t>(image)];
}

const SdlVideo::Image* SdlVideo::Ready(int image) {
    const Image* im = Find(image);
    // Never drawn missing: a picture still decoding is waited for (or decoded here).
    if (im) Finish(im->texture);
    return im;
}

SDL_Texture* SdlVideo::Prepare(const Image& image, bool transparent) {
    SDL_Texture* t = SdlTexture(textures_[image.texture]);
    // An opaque draw copies every pixel, alpha 0 or not, unless a blend asks for see-through.
    // A picture with no alpha is copied either way: blending it would change nothing and costs
    // the software renderer thirty times as much.
    if (t) Modulate(t, (transparent && textures_[image.texture].alpha) || Faded());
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
    const Image& im = images_[static_cast<size_t>(image)];
    SDL_Texture* source = SdlTexture(textures_[im.texture]);
    Uint32 format = 0;
    SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!t || !argb) {
        if (t) SDL_DestroyTexture(t);
        SDL_FreeSurface(argb);
        return nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, t);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    const SDL_Rect whole{0, 0, w, h};
    SDL_RenderCopy(renderer_, source, &im.src, &whole);
    // The compositor keeps its own copy of the pixels; SDL's would only take memory.
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, argb->format->format, argb->pixels,
                                           argb->pitch) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(t);
    if (!read) {
        SDL_FreeSurface(argb);
        return nullptr;
    }
    stretched_.push_back({image, w, h, ++stretch_uses_,
                          compose::MakeSprite(static_cast<const uint32_t*>(argb->pixels),
                                              argb->pitch / 4, 0, 0, w, h)});
    SDL_FreeSurface(argb);
    return &stretched_.back();
}

bool SdlVideo::IsCurrentTarget(const Image& image) const {
    const SDL_Texture* t = textures_[image.texture].texture;
    return t && t == SDL_GetRenderTarget(renderer_);
}

void SdlVideo::DrawImage(int x, int y, int image, bool transparent) {
    const Image* im = renderer_ ? Ready(image) : nullptr;
    // An image drawn onto itself has no defined result; skip it.
    if (!im || IsCurrentTarget(*im)) return;
    if (compose_.Composes(target_) && compose_.CanDraw(image)) {
        compose_.DrawImage(target_, image, x, y,
                           PaintFor((transparent && compose_.HasAlpha(image)) || Faded()));
        return;
    }
    const SdlDrawing sdl(compose_, target_, image);
    const SDL_Rect dst{x, y, im->src.w, im->src.h};
    if (SDL_Texture* t = Prepare(*im, transparent)) SDL_RenderCopy(renderer_, t, &im->src, &dst);
}

void SdlVideo::DrawImageStretched(float x1, float y1, float x2, float y2, int image,
                                  bool transparent) {
    const Image* im = renderer_ ? Ready(image) : nullptr;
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
    SDL_RenderCopyExF(renderer_, t, &im->src, &dst, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlVideo::SetShapeColour(unsigned colour) {
    SDL_SetRenderDrawBlendMode(renderer_, blend_alpha_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Scale((colour >> 16) & 255, bright_[0]),
                           Scale((colour >> 8) & 255, bright_[1]), Scale(colour & 255, bright_[2]),
                           static_cast<Uint8>(blend_alpha_ ? opacity_ : 255));
}

void SdlVideo::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour,
                            bool filled) {
    if (!renderer_) return;
    const SdlDrawing sdl(compose_, target_);
    SetShapeColour(colour);
    if (!filled) {
        const SDL_Point outline[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}};
        SDL_RenderDrawLines(renderer_, outline, 4);
        return;
    }
    SDL_Color c;
    SDL_GetRenderDrawColor(renderer_, &c.r, &c.g, &c.b, &c.a);
    auto vertex = [&](int x, int y) {
        return SDL_Vertex{SDL_FPoint{static_cast<float>(x), static_cast<float>(y)}, c,
                          SDL_FPoint{0, 0}};
    };
    const SDL_Vertex v[3] = {vertex(x1, y1), vertex(x2, y2), vertex(x3, y3)};
    SDL_RenderGeometry(renderer_, nullptr, v, 3, nullptr, 0);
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
    // Unblended, a disc is plain fills, which the compositor does alike.
    if (compose_.Composes(target_) && !blend_alpha_) {
        compose_.Fill(target_, spans,
                      static_cast<uint32_t>(Scale((colour >> 16) & 255, bright_[0])) << 16 |
                          static_cast<uint32_t>(Scale((colour >> 8) & 255, bright_[1])) << 8 |
                          Scale(colour & 255, bright_[2]));
        return;
    }
    const SdlDrawing sdl(compose_, target_);
    SDL_RenderFillRects(renderer_, spans.data(), static_cast<int>(spans.size()));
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
    SDL_RenderCopy(renderer_, texture, nullptr, &dst);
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
