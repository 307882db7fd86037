// SPDX-License-Identifier: MIT
// Small pictures and sounds made in memory for the SDL backend's tests, and an asset source
// that serves them, so the tests need no files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/assets/asset_source.h"

namespace media {

// A PNG of w x h whose pixel (x, y) is argb(x, y) = 0xAARRGGBB.
AssetBytes Png(int w, int h, const std::function<uint32_t(int x, int y)>& argb);
// One colour everywhere.
AssetBytes SolidPng(int w, int h, uint32_t argb);
// A mono 16-bit WAV tone.
AssetBytes Wav(double seconds, double hz);
// An Ogg Vorbis tone, stereo at 44.1 kHz unless told; amplitude 0 gives silence.
AssetBytes Ogg(double seconds, double hz, double amplitude = 0.5, int rate = 44100,
               int channels = 2);

class MemorySource final : public AssetSource {
public:
    explicit MemorySource(std::map<std::string, AssetBytes> files) : files_(std::move(files)) {}
    std::optional<AssetBytes> Read(const std::string& path) const override {
        auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, AssetBytes> files_;
};

}  // namespace media
