// SPDX-License-Identifier: MIT
// The real mix, measured: the recorded bot game played back in the SDL build with SDL's disk
// audio driver, which writes what the device would play. However many steps, chimes and
// music tracks overlap, no sample may reach full scale and no second grows loud; and the game
// must still be heard. Two more playbacks, one with the effects muted and one with the music
// muted, run beside it and set the steps against the music, K-weighted (libebur128).
#include <ebur128.h>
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
constexpr std::size_t kChannels = 2;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

struct Capture {
    std::vector<std::int16_t> samples;  // interleaved stereo
    std::string line;                   // what the playback printed
};

std::string PlaybackCommand(const fs::path& dir, const std::string& extra) {
    // Run in its folder: a replayed time-up writes the best-score file where it runs. Under
    // the sanitizers, leaks inside system libraries are the e2e tests' known ones.
    return "(cd \"" + dir.string() +
           "\" && SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=disk "
           "SDL_DISKAUDIOFILE=mix.pcm FROSTMERE_NO_MESSAGE_BOX=1 LSAN_OPTIONS=suppressions=\"" +
           FROSTMERE_LSAN_SUPP + "\" \"" + FROSTMERE_GAME + "\" --replay \"" + FROSTMERE_RECORDING +
           "\" " + extra + " > line.txt)";
}

// The whole mix, the music alone and the effects alone, played back side by side.
class MixCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("frostmere_mix_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        const char* const kRuns[3][2] = {
            {"mix", ""}, {"music", "--effects-volume 0"}, {"effects", "--music-volume 0"}};
        std::string command = "pids=''; ";
        for (const auto& run : kRuns) {
            fs::create_directories(root_ / run[0]);
            command += PlaybackCommand(root_ / run[0], run[1]) + " & pids=\"$pids $!\"; ";
        }
        command += "status=0; for p in $pids; do wait $p || status=1; done; exit $status";
        status_ = std::system(command.c_str());
        for (int i = 0; i < 3; ++i) {
            const std::string bytes = Slurp(root_ / kRuns[i][0] / "mix.pcm");
            Capture& c = captures_[i];
            c.samples.resize(bytes.size() / 2);
            std::copy(bytes.data(), bytes.data() + c.samples.size() * 2,
                      reinterpret_cast<char*>(c.samples.data()));
            c.line = FirstLine(Slurp(root_ / kRuns[i][0] / "line.txt"));
        }
        fs::remove_all(root_);
    }

    static const Capture& Mix() { return captures_[0]; }
    static const Capture& Music() { return captures_[1]; }
    static const Capture& Effects() { return captures_[2]; }

    static inline fs::path root_;
    static inline int status_ = -1;
    static inline Capture captures_[3];
};

double Dbfs(double rms) {
    return 20.0 * std::log10(rms / 32768.0 + 1e-12);
}

// Momentary (400 ms) loudness every 100 ms, LUFS.
std::vector<double> MomentaryLufs(const std::vector<std::int16_t>& samples) {
    ebur128_state* meter = ebur128_init(kChannels, kRate, EBUR128_MODE_M);
    std::vector<double> out;
    const std::size_t hop = kRate / 10;
    for (std::size_t at = 0; at + hop * kChannels <= samples.size(); at += hop * kChannels) {
        ebur128_add_frames_short(meter, samples.data() + at, hop);
        double m = -HUGE_VAL;
        ebur128_loudness_momentary(meter, &m);
        out.push_back(m);
    }
    ebur128_destroy(&meter);
    return out;
}

// Integrated loudness of each block of `seconds` inside [0, end_seconds), LUFS, from the start;
// and the closing `seconds` as a block of their own when the blocks do not end there, so the
// game's last seconds are always judged.
std::vector<double> BlockLufs(const std::vector<std::int16_t>& samples, double seconds,
                              double end_seconds) {
    const auto block = std::size_t(seconds * kRate) * kChannels;
    const std::size_t end =
        std::min(samples.size(), std::size_t(std::max(0.0, end_seconds) * kRate) * kChannels);
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + block <= end; at += block) starts.push_back(at);
    if (end >= block && end % block != 0) starts.push_back(end - block);
    std::vector<double> out;
    for (std::size_t at : starts) {
        ebur128_state* meter = ebur128_init(kChannels, kRate, EBUR128_MODE_I);
        ebur128_add_frames_short(meter, samples.data() + at, block / kChannels);
        double lufs = -HUGE_VAL;
        ebur128_loudness_global(meter, &lufs);
        ebur128_destroy(&meter);
        out.push_back(lufs);
    }
    return out;
}

TEST_F(MixCapture, EveryPlaybackEndsOnItsStoredLine) {
    // The sound changes nothing in the game, nor do the volumes.
    ASSERT_EQ(status_, 0);
    const std::string expected = FirstLine(Slurp(FROSTMERE_EXPECTED));
    for (const Capture* c : {&Mix(), &Music(), &Effects()}) EXPECT_EQ(c->line, expected);
}

TEST_F(MixCapture, TheBotGameNeverReachesFullScaleNorGrowsLoud) {
    const std::vector<std::int16_t>& samples = Mix().samples;
    ASSERT_GT(samples.size(), std::size_t(100) * kRate * kChannels) << "the capture is too short";
    int at_full_scale = 0, peak = 0;
    for (std::int16_t s : samples) {
        if (s == 32767 || s == -32768) ++at_full_scale;
        peak = std::max(peak, std::abs(int(s)));
    }
    EXPECT_EQ(at_full_scale, 0);
    // Heard all game long: the music under the steps leaves few silent seconds; and however
    // many things sound at once, no second is loud.
    const std::size_t second = std::size_t(kRate) * kChannels;
    int seconds = 0, audible = 0;
    double loudest = -200.0;
    for (std::size_t at = 0; at + second <= samples.size(); at += second, ++seconds) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + second; ++i) sum += double(samples[i]) * samples[i];
        const double db = Dbfs(std::sqrt(sum / double(second)));
        if (db > -50.0) ++audible;
        loudest = std::max(loudest, db);
        EXPECT_LE(db, -14.0) << "second " << seconds;
    }
    std::printf("mix: %d s, %d s audible, peak %.1f dBFS, loudest second %.1f dBFS RMS\n", seconds,
                audible, Dbfs(std::max(peak, 1)), loudest);
    EXPECT_GE(audible, seconds * 9 / 10);
    EXPECT_GT(peak, 32768 / 8) << "nearly silent";
}

TEST_F(MixCapture, StepsStandAboveTheMusicFromTheFirstSecond) {
    // The steps' level: the median of the moments where the effects sound at all (most of
    // them footfalls, the hunter's and the animals'); steadier from run to run than any
    // upper share, which the rarer chimes sway.
    std::vector<double> sounding;
    for (double m : MomentaryLufs(Effects().samples))
        if (m > -60.0) sounding.push_back(m);
    ASSERT_GT(sounding.size(), 100u);
    std::sort(sounding.begin(), sounding.end());
    const double steps = sounding[sounding.size() / 2];
    // The music, twelve seconds at a time over the whole game (the recording leaves the title
    // at once). The device's clock is not the game's: the capture of the 120 s game runs
    // 113-137 s. Its last seconds hold the result screen's fanfare, and on a machine too busy
    // to play in time, silence after the play music's end; neither is judged.
    const double captured = double(Music().samples.size()) / kChannels / kRate;
    const std::vector<double> music =
        BlockLufs(Music().samples, 12.0, std::min(120.0, captured - 2.0));
    ASSERT_GE(music.size(), 8u);
    std::printf("mix: steps %.1f LUFS; music by 12 s:", steps);
    for (double m : music) std::printf(" %.1f", m);
    std::printf("\n");
    for (std::size_t i = 0; i < music.size(); ++i) {
        EXPECT_GE(steps - music[i], 7.0) << "block " << i;
        EXPECT_LE(steps - music[i], 10.0) << "block " << i;
    }
}

}  // namespace
