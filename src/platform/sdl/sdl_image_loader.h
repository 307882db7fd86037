// SPDX-License-Identifier: MIT
// Pictures decoded away from the frame: the bytes are read and checked when the game loads a
// picture (so a missing or damaged one fails its load as it always did), the PNG is decoded,
// converted and cut on two worker threads, and the main thread makes the textures. Nothing here
// touches a renderer: SDL surfaces not tied to one may be made on any thread.
#pragma once

#include <SDL2/SDL.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/compose/sprite.h"
#include "platform/sdl/sdl_owned.h"

struct PictureJob {
    AssetBytes bytes;  // checked PNG
    std::vector<SDL_Rect> cells;
    bool sprites = false;  // cut every cell for the compositor
};

// A decoded picture, ready to become a texture.
struct DecodedPicture {
    SurfacePtr surface;                    // the texture's pixels, in the picture's own format
    bool alpha = false;                    // some pixel is less than opaque
    std::vector<compose::Sprite> sprites;  // one a cell, or none
};

// The picture's bytes when they are a sound PNG (a damaged picture is a missing one), and its
// width and height from the header.
std::optional<AssetBytes> ReadPicture(const std::string& path, int* w, int* h);
// Decodes the bytes of ReadPicture; null when they do not decode.
SurfacePtr SurfaceFromPng(const AssetBytes& png);
// Decodes on the calling thread; a picture that does not decode has no surface.
DecodedPicture DecodePicture(PictureJob job);

class PictureLoader {
public:
    // False in the browser, which has no threads: each picture is decoded as it is loaded.
    static constexpr bool kOnWorker =
#ifdef __EMSCRIPTEN__
        false;
#else
        true;
#endif

    ~PictureLoader() {
        Stop();
    }
    // Queued; decoded once a worker takes it, or by Take.
    int Add(PictureJob job);
    // A queued picture goes ahead of the others, behind those preferred before it.
    void Prefer(int id);
    // The pictures no worker has begun, in the order they will be taken.
    std::vector<int> Waiting();
    // The workers start on the queue (after the first frame: the title comes first).
    void Start();
    bool Done(int id);
    // The picture, decoded here when no worker has begun it, else waited for. Once.
    DecodedPicture Take(int id);
    // Drops what is queued, waits for the picture in hand, frees every result.
    void Stop();

private:
    enum class State { queued, decoding, done, taken };
    struct Slot {
        State state = State::queued;
        PictureJob job;
        DecodedPicture picture;
    };
    void Run();
    // Takes a picture out of the queue, keeping the count of preferred ones; under mutex_.
    void Unqueue(std::deque<int>::iterator at);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::deque<int> queue_;
    size_t preferred_ = 0;  // the first ones of queue_ were preferred, in that order
    bool stop_ = false;
    static constexpr size_t kWorkers = 2;
    std::vector<std::thread> workers_;
};
