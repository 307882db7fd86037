// SPDX-License-Identifier: MIT
// The limiter in the real kit: one sound well under full scale, played through the SDL backend
// on the disk audio driver, comes out of the device as it went in (within one step of 16 bits,
// for SDL's own format conversion), only a little later.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/sdl/sdl_test_media.h"

namespace {

const std::string kDiskAudio = (std::filesystem::temp_directory_path() /
                                ("frostmere_limiter_test_" + std::to_string(::getpid()) + ".pcm"))
                                   .string();

TEST(LimiterOnTheDevice, ASingleSoundComesOutUntouched) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", kDiskAudio.c_str(), 1);
    // media::Wav: a mono 440 Hz sine of amplitude 12000 (-8.7 dBFS), sample i truncated.
    constexpr double kHz = 440, kSeconds = 0.5;
    SetAssetSource(std::make_unique<media::MemorySource>(
        std::map<std::string, AssetBytes>{{"tone.wav", media::Wav(kSeconds, kHz)}}));
    ChooseKitBackend(KitBackend::sdl);
    SetLogOutput(false);
    SetFramePacing(false);
    ASSERT_EQ(KitInit(), 0) << SDL_GetError();
    const int tone = LoadSound("tone.wav", 1);
    ASSERT_GE(tone, 0);
    PlaySoundHandle(tone, PlayType::once, true);
    const uint32_t end = SDL_GetTicks() + 900;
    while (SDL_GetTicks() < end) {
        PumpMessages();
        SDL_Delay(10);
    }
    KitEnd();
    SetAssetSource(nullptr);

    std::ifstream in(kDiskAudio, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(kDiskAudio.c_str());
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::copy(bytes.data(), bytes.data() + pcm.size() * 2, reinterpret_cast<char*>(pcm.data()));
    // The tone's first sample is 0; the first one heard is its second.
    std::size_t at = 0;
    while (at < pcm.size() && pcm[at] == 0) ++at;
    ASSERT_LT(at, pcm.size()) << "nothing was heard";
    const auto frames = static_cast<std::size_t>(kSeconds * 44100);
    ASSERT_GE(pcm.size(), at + 2 * (frames - 1)) << "the tone was cut short";
    int worst = 0;
    for (std::size_t i = 1; i < frames; ++i) {
        const auto want =
            static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * kHz * double(i) / 44100));
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, std::abs(pcm[at + 2 * (i - 1) + std::size_t(c)] - want));
    }
    EXPECT_LE(worst, 1);
}

}  // namespace
