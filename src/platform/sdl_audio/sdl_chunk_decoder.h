// SPDX-License-Identifier: MIT
// An Ogg Vorbis sound decoded whole into the device's format: here, or on a worker thread for
// a long one so that loading it does not hold up the frame. The worker only decodes into
// memory; the Mix_Chunk is made on the main thread.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/assets/media_check.h"

// The device format the samples are converted to.
struct PcmFormat {
    SDL_AudioFormat format = AUDIO_S16SYS;
    int rate = 44100;
    int channels = 2;
};

class ChunkDecoder {
public:
    // Reads the headers; nullptr when the bytes are not Ogg Vorbis. Decoding stops after
    // `max_seconds` whatever the pages claim: their granule positions may lie.
    static std::unique_ptr<ChunkDecoder> Open(AssetBytes bytes, PcmFormat device,
                                              double max_seconds = media::kMaxWholeSeconds);
    double Seconds() const { return seconds_; }
    // Either decodes here, before returning, or starts the worker; only one of them, once.
    void Decode();
    void StartWorker();
    // Cancels a decode still running and waits for the worker.
    ~ChunkDecoder();
    ChunkDecoder(const ChunkDecoder&) = delete;
    ChunkDecoder& operator=(const ChunkDecoder&) = delete;

    bool Done() const { return done_.load(std::memory_order_acquire); }
    // After Done: the samples in the device format; empty when decoding failed. Waits for the
    // worker, and hands the samples over once.
    std::vector<Uint8> TakeSamples();

private:
    struct Job;
    explicit ChunkDecoder(std::unique_ptr<Job> job);
    void Run();
    void DecodeAll(Job& job);

    std::unique_ptr<Job> job_;
    double seconds_ = 0;
    std::vector<Uint8> samples_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::thread worker_;
};

// Ogg Vorbis bytes (the capture pattern at the start); anything else loads as before.
bool IsOggVorbis(const AssetBytes& bytes);
