// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_images.h"

#include <utility>

#include "platform/assets/media_budget.h"

void SdlImages::Open(SDL_Renderer* renderer, SdlCompositor* compose) {
    Close();
    renderer_ = renderer;
    compose_ = compose;
}

void SdlImages::Close() {
    StopDecoding();
    textures_.clear();
    images_.clear();
    renderer_ = nullptr;
    compose_ = nullptr;
}

void SdlImages::StopDecoding() {
    loader_.Stop();
    for (Texture& t : textures_) t.job = -1;
    pending_ = 0;
}

void SdlImages::RebuildTextures(bool device_lost) {
    if (!renderer_) return;
    for (size_t i = 0; i < textures_.size(); ++i) Finish(static_cast<int>(i));
    for (Texture& t : textures_) {
        // Pixels not made a texture yet are still whole.
        if (!t.target && (!device_lost || t.pixels)) continue;
        t.texture.reset();
        t.texture = t.target ? CreateTarget(t.w, t.h, t.alpha) : ReloadTexture(t.path);
        // The compositor draws an opaque target into its new texture.
        if (t.target && !t.alpha && t.texture)
            compose_->AddTarget(t.first_image, t.texture.get(), t.w, t.h);
    }
}

TexturePtr SdlImages::CreateTarget(int w, int h, bool alpha) {
    TexturePtr t(SDL_CreateTexture(renderer_,
                                   alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_TARGET, w, h));
    if (!t) return t;
    // A new target starts black (or clear), like a fresh back buffer.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, t.get());
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, alpha ? 0 : 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    return t;
}

TexturePtr SdlImages::ReloadTexture(const std::string& path) {
    int w = 0, h = 0;
    auto bytes = ReadPicture(path, &w, &h);
    if (!bytes) return nullptr;
    PictureJob job;
    job.bytes = std::move(*bytes);
    const DecodedPicture p = DecodePicture(std::move(job));
    return TexturePtr(p.surface ? SDL_CreateTextureFromSurface(renderer_, p.surface.get())
                                : nullptr);
}

int SdlImages::AddImage(int texture, const SDL_Rect& src) {
    images_.push_back({texture, src});
    return static_cast<int>(images_.size()) - 1;
}

int SdlImages::LoadPicture(const std::string& path, int count, int columns, int rows, int cell_w,
                           int cell_h, int* handles) {
    Texture t;
    t.path = path;
    auto bytes = ReadPicture(path, &t.w, &t.h);
    // A decoded picture is held twice: the compositor's cut of it and the pixels SDL makes its
    // texture from, four bytes a pixel each.
    if (!bytes || !media::TakeDecoded(path, std::size_t{8} * static_cast<unsigned>(t.w) *
                                                static_cast<unsigned>(t.h)))
        return -1;
    if (cell_w == 0) {  // the whole picture
        cell_w = t.w;
        cell_h = t.h;
    }
    if (columns * cell_w > t.w || rows * cell_h > t.h) return -1;
    PictureJob job;
    job.bytes = std::move(*bytes);
    job.sprites = compose_->Active();
    // Cells share the one texture: a cell is only a source rectangle.
    for (int i = 0; i < count; ++i)
        job.cells.push_back({(i % columns) * cell_w, (i / columns) * cell_h, cell_w, cell_h});
    t.first_image = static_cast<int>(images_.size());
    t.images = count;
    textures_.push_back(std::move(t));
    const int texture = static_cast<int>(textures_.size()) - 1;
    for (int i = 0; i < count; ++i) handles[i] = AddImage(texture, job.cells[i]);
    textures_[texture].job = loader_.Add(std::move(job));
    ++pending_;
    if (!PictureLoader::kOnWorker) Finish(texture);
    return 0;
}

void SdlImages::Finish(int texture) {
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
        t.pixels = std::move(p.surface);
    } else {
        t.texture.reset(SDL_CreateTextureFromSurface(renderer_, p.surface.get()));
        if (!t.texture) return;
    }
    for (size_t cell = 0; cell < p.sprites.size(); ++cell)
        compose_->AddSprite(t.first_image + static_cast<int>(cell), std::move(p.sprites[cell]));
}

SDL_Texture* SdlImages::SdlTexture(const Image& image) {
    Texture& t = textures_[static_cast<size_t>(image.texture)];
    if (!t.texture && t.pixels) {
        t.texture.reset(SDL_CreateTextureFromSurface(renderer_, t.pixels.get()));
        t.pixels.reset();
    }
    return t.texture.get();
}

SDL_Texture* SdlImages::Target(const Image& image) const {
    const Texture& t = textures_[static_cast<size_t>(image.texture)];
    return t.target ? t.texture.get() : nullptr;
}

void SdlImages::FinishDecoded() {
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

int SdlImages::LoadImage(const std::string& path) {
    int image = -1;
    if (!renderer_ || LoadPicture(path, 1, 1, 1, 0, 0, &image) != 0) return -1;
    return image;
}

int SdlImages::LoadImageGrid(const std::string& path, int count, int columns, int rows, int cell_w,
                             int cell_h, int* handles) {
    if (!renderer_ || count <= 0 || columns <= 0 || rows <= 0 || cell_w <= 0 || cell_h <= 0 ||
        count > columns * rows)
        return -1;
    return LoadPicture(path, count, columns, rows, cell_w, cell_h, handles);
}

void SdlImages::DecodeSoon(int image) {
    const Image* im = Find(image);
    if (im && textures_[static_cast<size_t>(im->texture)].job >= 0)
        loader_.Prefer(textures_[static_cast<size_t>(im->texture)].job);
}

int SdlImages::MakeOffscreenImage(int width, int height, bool alpha) {
    if (!renderer_ || width <= 0 || height <= 0) return -1;
    Texture t;
    t.target = true;
    t.alpha = alpha;
    t.w = width;
    t.h = height;
    t.texture = CreateTarget(width, height, alpha);
    if (!t.texture) return -1;
    SDL_Texture* texture = t.texture.get();
    t.first_image = static_cast<int>(images_.size());
    t.images = 1;
    textures_.push_back(std::move(t));
    const int image = AddImage(static_cast<int>(textures_.size()) - 1, {0, 0, width, height});
    // Without alpha it is composed like the back buffer.
    if (!alpha) compose_->AddTarget(image, texture, width, height);
    return image;
}

const SdlImages::Image* SdlImages::Find(int image) const {
    if (image < 0 || image >= static_cast<int>(images_.size())) return nullptr;
    return &images_[static_cast<size_t>(image)];
}

const SdlImages::Image* SdlImages::Ready(int image) {
    const Image* im = Find(image);
    if (im) Finish(im->texture);
    return im;
}
