// SPDX-License-Identifier: MIT
// The real mix, measured: the recorded bot game played back in the SDL build with SDL's disk
// audio driver, which writes what the device would play. However many steps, chimes and
// music tracks overlap, no sample may reach full scale, and the game must still be heard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MixCapture, TheBotGameNeverReachesFullScale) {
    const fs::path dir =
        fs::temp_directory_path() / ("frostmere_mix_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path pcm = dir / "mix.pcm", line = dir / "line.txt";
    // Run in the folder: a replayed time-up writes the best-score file where it runs. Under the
    // sanitizers, leaks inside system libraries are the e2e tests' known ones.
    const std::string command = "cd \"" + dir.string() +
                                "\" && SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software "
                                "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=\"" +
                                pcm.string() +
                                "\" FROSTMERE_NO_MESSAGE_BOX=1 LSAN_OPTIONS=suppressions=\"" +
                                FROSTMERE_LSAN_SUPP + "\" \"" + FROSTMERE_GAME + "\" --replay \"" +
                                FROSTMERE_RECORDING + "\" > \"" + line.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The sound changes nothing in the game: the playback ends on its stored line.
    std::string expected = Slurp(FROSTMERE_EXPECTED);
    std::string actual = Slurp(line);
    EXPECT_EQ(actual.substr(0, actual.find('\n')), expected.substr(0, expected.find('\n')));

    const std::string bytes = Slurp(pcm);
    fs::remove_all(dir);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::copy(bytes.data(), bytes.data() + samples.size() * 2,
              reinterpret_cast<char*>(samples.data()));
    ASSERT_GT(samples.size(), std::size_t(100) * kRate * 2) << "the capture is too short";

    int at_full_scale = 0, peak = 0;
    for (std::int16_t s : samples) {
        if (s == 32767 || s == -32768) ++at_full_scale;
        peak = std::max(peak, std::abs(int(s)));
    }
    EXPECT_EQ(at_full_scale, 0);
    // Heard all game long: the music under the steps leaves few silent seconds.
    const std::size_t second = std::size_t(kRate) * 2;
    int seconds = 0, audible = 0;
    for (std::size_t at = 0; at + second <= samples.size(); at += second, ++seconds) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + second; ++i) sum += double(samples[i]) * samples[i];
        if (20.0 * std::log10(std::sqrt(sum / double(second)) / 32768.0 + 1e-12) > -50.0) ++audible;
    }
    std::printf("mix: %d s, %d s audible, peak %.1f dBFS\n", seconds, audible,
                20.0 * std::log10(std::max(peak, 1) / 32768.0));
    EXPECT_GE(audible, seconds * 9 / 10);
    EXPECT_GT(peak, 32768 / 8) << "nearly silent";
}

}  // namespace
