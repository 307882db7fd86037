// SPDX-License-Identifier: MIT
// The limiter at the end of the mix: quiet material passes bit for bit (only delayed), loud
// sums never reach full scale, the gain recovers, and the audio thread's block sizes do not
// change the result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sdl_audio/sdl_limiter.h"

namespace {

constexpr int kRate = 44100;

// Interleaved stereo: a falling tone with a decaying envelope, like a step or a chime.
std::vector<std::int16_t> Burst(int frames, float peak, float hz) {
    std::vector<std::int16_t> out(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float t = float(i) / kRate;
        const float v = peak * std::exp(-t / 0.1f) * std::sin(6.2831853f * hz * t * (1 - t));
        out[std::size_t(i) * 2] = std::int16_t(std::lround(32767.0f * v));
        out[std::size_t(i) * 2 + 1] = std::int16_t(std::lround(-29000.0f * v));
    }
    return out;
}

std::vector<std::int16_t> Limit(std::vector<std::int16_t> x, int block_frames) {
    Limiter limiter;
    limiter.Reset(AUDIO_S16SYS, 2, kRate);
    const int bytes = block_frames * 4;
    auto* p = reinterpret_cast<std::uint8_t*>(x.data());
    const int total = int(x.size() * 2);
    for (int at = 0; at < total; at += bytes) limiter.Process(p + at, std::min(bytes, total - at));
    return x;
}

// Compares the output with the input moved by the limiter's delay; largest difference.
int LargestChange(const std::vector<std::int16_t>& in, const std::vector<std::int16_t>& out) {
    const std::size_t shift = std::size_t(Limiter::kDelayFrames) * 2;
    int worst = 0;
    for (std::size_t i = 0; i + shift < in.size(); ++i)
        worst = std::max(worst, std::abs(int(out[i + shift]) - int(in[i])));
    return worst;
}

TEST(Limiter, ASoundUnderTheCeilingPassesUntouched) {
    // A single sound at -3 dBFS, silence around it, then another.
    std::vector<std::int16_t> in = Burst(kRate / 2, 0.7f, 900.0f);
    std::vector<std::int16_t> second = Burst(kRate / 4, 0.85f, 120.0f);
    in.resize(in.size() + 2000, 0);
    in.insert(in.end(), second.begin(), second.end());
    EXPECT_LE(LargestChange(in, Limit(in, 512)), 1);
}

TEST(Limiter, OverlappingSoundsNeverReachFullScale) {
    // Four loud sounds overlapping, summed and cut at full scale as the mixer does before us.
    std::vector<std::int16_t> in(std::size_t(kRate) * 2, 0);
    const float hz[] = {80.0f, 440.0f, 1300.0f, 3000.0f};
    for (int k = 0; k < 4; ++k) {
        std::vector<std::int16_t> b = Burst(kRate / 2, 0.6f, hz[k]);
        const std::size_t at = std::size_t(k) * 3000 * 2;
        for (std::size_t i = 0; i < b.size() && at + i < in.size(); ++i)
            in[at + i] = std::int16_t(std::clamp(int(in[at + i]) + int(b[i]), -32768, 32767));
    }
    std::vector<std::int16_t> out = Limit(in, 512);
    int peak = 0;
    for (std::int16_t v : out) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LE(peak, int(Limiter::kCeiling * 32768.0f) + 1);
    EXPECT_GT(peak, int(0.8f * 32768.0f)) << "turned down far more than needed";
}

TEST(Limiter, TheGainComesBackAfterAPeak) {
    std::vector<std::int16_t> in = Burst(kRate / 10, 1.0f, 500.0f);
    const std::size_t loud = in.size();  // full scale: the limiter must act
    std::vector<std::int16_t> quiet = Burst(kRate, 0.5f, 700.0f);
    in.resize(loud + std::size_t(kRate) * 2, 0);  // a second of silence
    in.insert(in.end(), quiet.begin(), quiet.end());
    std::vector<std::int16_t> out = Limit(in, 512);
    int worst = 0;
    const std::size_t start = in.size() - quiet.size();
    const std::size_t shift = std::size_t(Limiter::kDelayFrames) * 2;
    for (std::size_t i = start; i + shift < in.size(); ++i)
        worst = std::max(worst, std::abs(int(out[i + shift]) - int(in[i])));
    EXPECT_LE(worst, 1);
}

TEST(Limiter, BlockSizesDoNotChangeTheOutput) {
    std::vector<std::int16_t> in = Burst(kRate / 2, 1.0f, 300.0f);
    std::vector<std::int16_t> whole = Limit(in, 1 << 20);
    for (int block : {1, 7, 96, 512, 4096}) EXPECT_EQ(Limit(in, block), whole) << block;
}

TEST(Limiter, FloatMixesAreLimitedToo) {
    std::vector<float> x(4000);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1.5f * std::sin(0.05f * float(i));
    Limiter limiter;
    limiter.Reset(AUDIO_F32SYS, 1, kRate);
    limiter.Process(reinterpret_cast<std::uint8_t*>(x.data()), int(x.size() * sizeof(float)));
    for (float v : x) EXPECT_LE(std::abs(v), Limiter::kCeiling + 1e-5f);
}

}  // namespace
