// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_image_loader.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <utility>

#include "platform/assets/media_budget.h"
#include "platform/assets/media_check.h"
#include "platform/background_thread.h"

namespace {

// Replaces s by its copy in another format; keeps it when the copy cannot be made.
void ConvertSurface(SurfacePtr& s, Uint32 format) {
    if (SDL_Surface* copy = SDL_ConvertSurfaceFormat(s.get(), format, 0)) s.reset(copy);
}

bool MayHaveAlpha(SDL_Surface* s) {
    return SDL_ISPIXELFORMAT_ALPHA(s->format->format) || s->format->palette || SDL_HasColorKey(s);
}

// Whether any pixel of an ARGB8888 surface is less than opaque.
bool AnyAlpha(SDL_Surface* argb) {
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 255) return true;
    }
    return false;
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::optional<AssetBytes> ReadPicture(const std::string& path, int* w, int* h) {
    auto bytes = ReadAsset(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    // libpng can loop forever on a damaged chunk: a damaged picture is a missing one.
    std::string why;
    if (!media::CheckPicture(bytes->data(), bytes->size(), &why)) {
        media::SayLeftOut(path, why);
        return std::nullopt;
    }
    // The check found IHDR first, with a size within bounds.
    *w = static_cast<int>(BigEndian32(bytes->data() + 16));
    *h = static_cast<int>(BigEndian32(bytes->data() + 20));
    return bytes;
}

SurfacePtr SurfaceFromPng(const AssetBytes& png) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    return SurfacePtr(rw ? IMG_Load_RW(rw, 1) : nullptr);
}

DecodedPicture DecodePicture(PictureJob job) {
    DecodedPicture out;
    SurfacePtr surface = SurfaceFromPng(job.bytes);
    AssetBytes().swap(job.bytes);
    if (!surface) return out;
    // The texture keeps the picture's own format: SDL blends ARGB and ABGR with different
    // rounding, and the picture must not change.
    SurfacePtr copy;
    if (MayHaveAlpha(surface.get())) {
        copy.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        out.alpha = !copy || AnyAlpha(copy.get());
    }
    // Pictures saved with an alpha channel they never use become plain copies, which the
    // software renderer does far faster than blends.
    if (!out.alpha && SDL_ISPIXELFORMAT_ALPHA(surface->format->format))
        ConvertSurface(surface, SDL_PIXELFORMAT_RGB888);
    // The compositor cuts every picture, opaque ones too.
    if (job.sprites && !copy)
        copy.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    out.surface = std::move(surface);
    if (copy && job.sprites) {
        const auto* pixels = static_cast<const uint32_t*>(copy->pixels);
        for (const SDL_Rect& c : job.cells)
            out.sprites.push_back(compose::MakeSprite(pixels, copy->pitch / 4, c.x, c.y, c.w, c.h));
    }
    return out;
}

int PictureLoader::Add(PictureJob job) {
    auto slot = std::make_unique<Slot>();
    slot->job = std::move(job);
    const std::lock_guard lock(mutex_);
    slots_.push_back(std::move(slot));
    const int id = static_cast<int>(slots_.size()) - 1;
    queue_.push_back(id);
    changed_.notify_all();
    return id;
}

void PictureLoader::Prefer(int id) {
    const std::lock_guard lock(mutex_);
    const auto at = std::find(queue_.begin(), queue_.end(), id);
    if (at == queue_.end() || at - queue_.begin() < static_cast<std::ptrdiff_t>(preferred_)) return;
    queue_.erase(at);
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(preferred_++), id);
}

void PictureLoader::Unqueue(std::deque<int>::iterator at) {
    if (at - queue_.begin() < static_cast<std::ptrdiff_t>(preferred_)) --preferred_;
    queue_.erase(at);
}

std::vector<int> PictureLoader::Waiting() {
    const std::lock_guard lock(mutex_);
    return {queue_.begin(), queue_.end()};
}

void PictureLoader::Start() {
    if constexpr (kOnWorker) {
        // Two: the main thread is mostly idle on the title, and a game started at once waits
        // for whatever is not decoded by then.
        while (workers_.size() < kWorkers) workers_.emplace_back(&PictureLoader::Run, this);
    }
}

bool PictureLoader::Done(int id) {
    const std::lock_guard lock(mutex_);
    return slots_[static_cast<size_t>(id)]->state == State::done;
}

DecodedPicture PictureLoader::Take(int id) {
    std::unique_lock lock(mutex_);
    Slot& slot = *slots_[static_cast<size_t>(id)];
    if (slot.state == State::queued) {
        // Wanted now: decoded here rather than behind the others.
        Unqueue(std::find(queue_.begin(), queue_.end(), id));
        slot.state = State::decoding;
        lock.unlock();
        slot.picture = DecodePicture(std::move(slot.job));
        lock.lock();
        slot.state = State::done;
    }
    changed_.wait(lock, [&] { return slot.state != State::decoding; });
    slot.state = State::taken;
    return std::move(slot.picture);
}

void PictureLoader::Run() {
    GiveWayToTheFrame(Wanted::soon);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) {
            // SDL frees what it keeps for a thread (the last error) only for its own threads.
            SDL_TLSCleanup();
            return;
        }
        Slot& slot = *slots_[static_cast<size_t>(queue_.front())];
        Unqueue(queue_.begin());
        slot.state = State::decoding;
        lock.unlock();
        DecodedPicture picture = DecodePicture(std::move(slot.job));
        lock.lock();
        slot.picture = std::move(picture);
        slot.state = State::done;
        changed_.notify_all();
    }
}

void PictureLoader::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
        preferred_ = 0;
        changed_.notify_all();
    }
    for (std::thread& w : workers_) w.join();
    workers_.clear();
    slots_.clear();
    stop_ = false;
}
