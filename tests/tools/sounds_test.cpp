// SPDX-License-Identifier: MIT
// Checks the generated sounds by measurement, since nobody here can listen: formats, lengths,
// levels, brightness, clean edges, music durations, the title loop's seam and the MP3 stream.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kStaging = FROSTMERE_STAGING_DIR;
constexpr int kRate = 44100;

std::vector<unsigned char> ReadBytes(const std::string& asset) {
    std::ifstream in(kStaging + "/" + asset, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + std::size_t(i));
    return v;
}

struct Audio {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<std::vector<float>> channel;  // one vector per channel
    double Seconds() const { return channel.empty() ? 0.0 : double(channel[0].size()) / rate; }
    std::vector<float> Mix() const {
        std::vector<float> m(channel.empty() ? 0 : channel[0].size(), 0.0f);
        for (const auto& c : channel)
            for (std::size_t i = 0; i < m.size(); ++i) m[i] += c[i] / float(channel.size());
        return m;
    }
};

Audio ReadWav(const std::string& asset) {
    auto b = ReadBytes(asset);
    Audio a;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return a;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::string id(reinterpret_cast<const char*>(&b[at]), 4);
        std::size_t size = Le(b, at + 4, 4);
        if (id == "fmt ") {
            a.format = int(Le(b, at + 8, 2));
            a.channels = int(Le(b, at + 10, 2));
            a.rate = int(Le(b, at + 12, 4));
            a.bits = int(Le(b, at + 22, 2));
        } else if (id == "data" && a.channels > 0 && a.bits == 16) {
            std::size_t frames = std::min(size, b.size() - at - 8) / (2 * std::size_t(a.channels));
            a.channel.assign(std::size_t(a.channels), std::vector<float>(frames));
            for (std::size_t i = 0; i < frames; ++i)
                for (int c = 0; c < a.channels; ++c) {
                    auto s = static_cast<std::int16_t>(Le(b, at + 8 + 2 * (i * a.channels + c), 2));
                    a.channel[std::size_t(c)][i] = float(s) / 32768.0f;
                }
        }
        at += 8 + size + (size & 1);
    }
    return a;
}

Audio ReadOgg(const std::string& asset) {
    Audio a;
    OggVorbis_File file;
    if (ov_fopen((kStaging + "/" + asset).c_str(), &file) != 0) return a;
    vorbis_info* info = ov_info(&file, -1);
    a.channels = info->channels;
    a.rate = int(info->rate);
    a.channel.resize(std::size_t(a.channels));
    float** pcm = nullptr;
    int section = 0;
    for (long n; (n = ov_read_float(&file, &pcm, 4096, &section)) > 0;)
        for (int c = 0; c < a.channels; ++c)
            a.channel[std::size_t(c)].insert(a.channel[std::size_t(c)].end(), pcm[c], pcm[c] + n);
    ov_clear(&file);
    return a;
}

float Peak(const Audio& a) {
    float p = 0.0f;
    for (const auto& c : a.channel)
        for (float v : c) p = std::max(p, std::abs(v));
    return p;
}

float Db(double gain) {
    return float(20.0 * std::log10(std::max(gain, 1e-12)));
}

// What the ear weighs: the A-weighting curve from its analogue poles (20.6, 107.7, 737.9 and
// 12194 Hz) as one-pole sections, scaled to 0 dB at 1 kHz by a tone.
std::vector<float> AWeightedRaw(const std::vector<float>& x) {
    struct Pole {
        double a, z = 0.0;
        explicit Pole(double hz) : a(1.0 - std::exp(-2.0 * M_PI * hz / kRate)) {}
        double Lp(double v) { return z += a * (v - z); }
        double Hp(double v) { return v - Lp(v); }
    };
    Pole h1(20.6), h2(20.6), h3(107.7), h4(737.9), l1(12194.0), l2(12194.0);
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = float(l2.Lp(l1.Lp(h4.Hp(h3.Hp(h2.Hp(h1.Hp(x[i])))))));
    return y;
}

double Rms(const float* x, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

std::vector<float> AWeighted(const std::vector<float>& x) {
    static const double gain = [] {
        std::vector<float> tone(kRate);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(std::sin(2.0 * M_PI * 1000.0 * double(i) / kRate));
        std::vector<float> heard = AWeightedRaw(tone);
        return Rms(heard.data() + kRate / 2, kRate / 2) / std::sqrt(0.5);
    }();
    std::vector<float> y = AWeightedRaw(x);
    for (float& v : y) v = float(v / gain);
    return y;
}

// Short-term loudness: the RMS of the loudest window, A-weighted, in dBFS.
float LoudnessDb(const std::vector<float>& raw, double windowSeconds = 0.05) {
    const std::vector<float> x = AWeighted(raw);
    auto w = std::size_t(windowSeconds * kRate);
    double sum = 0.0, best = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += double(x[i]) * x[i];
        if (i >= w) sum -= double(x[i - w]) * x[i - w];
        best = std::max(best, sum);
    }
    return Db(std::sqrt(best / double(std::min(w, x.size()))));
}

// Brightness without an FFT: for a tone of frequency f the RMS of the first difference is
// 2 sin(pi f / rate) times the RMS of the signal; noise gives its power-weighted mean.
float BrightnessHz(const std::vector<float>& x) {
    double s = 0.0, d = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        s += double(x[i]) * x[i];
        d += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    double ratio = std::min(1.0, 0.5 * std::sqrt(d / std::max(s, 1e-12)));
    return float(kRate / M_PI * std::asin(ratio));
}

enum class Group { footstep, interface };

struct Effect {
    const char* path;
    Group group;
    double minSeconds, maxSeconds;
};

// The player's step length is its walking rhythm: the game replays it only once it has ended.
const Effect kEffects[] = {
    {"sound/footstep_player_snow.wav", Group::footstep, 0.22, 0.27},
    {"sound/footstep_player_soil.wav", Group::footstep, 0.22, 0.27},
    {"sound/footstep_animal_snow.wav", Group::footstep, 0.15, 0.25},
    {"sound/footstep_animal_soil.wav", Group::footstep, 0.15, 0.25},
    {"sound/footstep_animal_snow_s.wav", Group::footstep, 0.08, 0.13},
    {"sound/footstep_animal_soil_s.wav", Group::footstep, 0.08, 0.13},
    {"sound/footstep_animal_snow_l.wav", Group::footstep, 0.30, 0.40},
    {"sound/footstep_animal_soil_l.wav", Group::footstep, 0.30, 0.40},
    {"sound/footstep_enemy_snow.wav", Group::footstep, 0.25, 0.32},
    {"sound/footstep_enemy_soil.wav", Group::footstep, 0.25, 0.32},
    {"sound/catch.wav", Group::interface, 0.2, 1.0},
    {"sound/miss.wav", Group::interface, 0.2, 1.0},
    {"sound/decision.wav", Group::interface, 0.05, 0.3},
    {"sound/cancell.wav", Group::interface, 0.05, 0.3},
};

const char* const kMusic[] = {"sound/Frostmere.ogg", "sound/in_the_snow.ogg", "sound/result.ogg"};

float Median(std::vector<float> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(Sounds, EveryAssetIsInTheStagingFolder) {
    std::vector<std::string> paths = {"sound/finish_sound.mp3"};
    for (const Effect& e : kEffects) paths.push_back(e.path);
    for (const char* m : kMusic) paths.push_back(m);
    for (const std::string& p : paths) EXPECT_GT(ReadBytes(p).size(), 1000u) << p;
}

TEST(Sounds, EffectsAreCleanPcmOfTheRightLength) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.path);
        Audio a = ReadWav(e.path);
        ASSERT_FALSE(a.channel.empty());
        EXPECT_EQ(a.format, 1);
        EXPECT_EQ(a.rate, kRate);
        EXPECT_EQ(a.bits, 16);
        EXPECT_GE(a.Seconds(), e.minSeconds);
        EXPECT_LE(a.Seconds(), e.maxSeconds);
        float peak = Peak(a);
        // Headroom, since sounds overlap: steps peak at -9 dBFS, interface sounds at -6.
        EXPECT_LT(Db(peak), e.group == Group::footstep ? -8.9f : -5.9f);
        EXPECT_GT(Db(peak), -20.0f) << "nearly silent";
        std::vector<float> x = a.Mix();
        double mean = 0.0;
        for (float v : x) mean += v;
        EXPECT_LT(std::abs(mean / double(x.size())), 0.002) << "DC offset";
        // Starts and ends fade: no click when the sound begins or is cut.
        EXPECT_LT(std::abs(x.front()), 0.01f * peak + 1e-4f);
        EXPECT_LT(std::abs(x.back()), 0.01f * peak + 1e-4f);
        // Not padded with long silence either: sound within the first and last 30 ms.
        auto edge = std::size_t(0.03 * kRate);
        float head = 0.0f, tail = 0.0f;
        for (std::size_t i = 0; i < edge; ++i) {
            head = std::max(head, std::abs(x[i]));
            tail = std::max(tail, std::abs(x[x.size() - 1 - i]));
        }
        EXPECT_GT(head, 0.001f * peak);
        EXPECT_GT(tail, 0.0001f * peak);
    }
}

TEST(Sounds, InterfaceSoundsShareOneLoudness) {
    std::vector<float> levels;
    for (const Effect& e : kEffects)
        if (e.group == Group::interface) levels.push_back(LoudnessDb(ReadWav(e.path).Mix()));
    for (float l : levels) EXPECT_NEAR(l, Median(levels), 1.5f);
    // Touching a predator is news as big as a catch.
    EXPECT_NEAR(LoudnessDb(ReadWav("sound/miss.wav").Mix()),
                LoudnessDb(ReadWav("sound/catch.wav").Mix()), 1.0f);
}

float StepDb(const std::string& who, const std::string& ground, const std::string& size = "") {
    return LoudnessDb(ReadWav("sound/footstep_" + who + "_" + ground + size + ".wav").Mix());
}

TEST(Sounds, StepsSitUnderTheInterfaceWithThePlayerInFront) {
    const float player = StepDb("player", "snow");
    EXPECT_GE(player, -24.0f);
    EXPECT_LE(player, -20.0f);
    for (const char* size : {"", "_s", "_l"}) {
        const float animal = StepDb("animal", "snow", size);
        EXPECT_GE(player - animal, 1.0f) << size;
        EXPECT_LE(player - animal, 5.0f) << size;
    }
    const float wolf = StepDb("enemy", "snow");
    EXPECT_GE(player - wolf, 0.0f);
    EXPECT_LE(player - wolf, 4.0f);
    const float ui = LoudnessDb(ReadWav("sound/catch.wav").Mix());
    EXPECT_GE(ui - player, 3.0f);
    EXPECT_LE(ui - player, 10.0f);
}

// The dominant low pitch, by the zero crossings of the low-passed signal where it is loud.
float ThumpHz(const std::vector<float>& x) {
    std::vector<float> low(x.size());
    double z1 = 0.0, z2 = 0.0, a = 1.0 - std::exp(-2.0 * M_PI * 250.0 / kRate);
    for (std::size_t i = 0; i < x.size(); ++i) {
        z1 += a * (x[i] - z1);
        z2 += a * (z1 - z2);
        low[i] = float(z2);
    }
    float peak = 0.0f;
    for (float v : low) peak = std::max(peak, std::abs(v));
    int crossings = 0;
    std::size_t loud = 0, last = 0;
    for (std::size_t i = 1; i < low.size(); ++i) {
        if (std::abs(low[i]) > 0.3f * peak) last = i;
        if (i - last > std::size_t(kRate / 50)) continue;  // in a quiet stretch
        ++loud;
        if ((low[i - 1] < 0.0f) != (low[i] < 0.0f)) ++crossings;
    }
    return loud ? float(crossings) * kRate / (2.0f * float(loud)) : 0.0f;
}

TEST(Sounds, SnowCrunchesAndSoilThuds) {
    const char* const kSizes[] = {"player", "animal", "animal", "animal", "enemy"};
    const char* const kSuffix[] = {"", "", "_s", "_l", ""};
    for (int i = 0; i < 5; ++i) {
        std::string stem = std::string("sound/footstep_") + kSizes[i];
        std::string snow = stem + "_snow" + kSuffix[i] + ".wav";
        std::string soil = stem + "_soil" + kSuffix[i] + ".wav";
        SCOPED_TRACE(soil);
        std::vector<float> soilMix = ReadWav(soil).Mix();
        EXPECT_GT(BrightnessHz(ReadWav(snow).Mix()), 1500.0f);
        EXPECT_LT(BrightnessHz(soilMix), 800.0f);
        // A thud, not a knock: a low pitch under the grit, and as loud as the crunch.
        float hz = ThumpHz(soilMix);
        EXPECT_GE(hz, 45.0f);
        EXPECT_LE(hz, kSuffix[i] == std::string("_s") ? 170.0f : 130.0f);
        EXPECT_NEAR(LoudnessDb(soilMix), LoudnessDb(ReadWav(snow).Mix()), 2.0f);
    }
    // The mouse's patter is brighter than the deer's tread.
    EXPECT_GT(BrightnessHz(ReadWav("sound/footstep_animal_snow_s.wav").Mix()),
              BrightnessHz(ReadWav("sound/footstep_animal_snow_l.wav").Mix()));
}

TEST(Sounds, ThePlayersStepIsHeelBallThenQuiet) {
    // Its length is the walking rhythm: the game lays a boot print every 0.25 s.
    for (const char* ground : {"snow", "soil"}) {
        SCOPED_TRACE(ground);
        std::vector<float> x =
            ReadWav(std::string("sound/footstep_player_") + ground + ".wav").Mix();
        std::size_t quiet = x.size() * 7 / 10, window = kRate / 20;
        double loudest = 0.0;
        for (std::size_t i = 0; i + window <= x.size(); i += 64)
            loudest = std::max(loudest, Rms(x.data() + i, window));
        EXPECT_LT(Db(Rms(x.data() + quiet, x.size() - quiet)), Db(loudest) - 20.0f);
    }
}

TEST(Sounds, InterfaceBlipsMoveTheRightWay) {
    // Decision rises, cancel falls: compare the brightness of each half.
    for (auto [path, rises] :
         {std::pair{"sound/decision.wav", true}, std::pair{"sound/cancell.wav", false}}) {
        std::vector<float> x = ReadWav(path).Mix();
        std::vector<float> first(x.begin(), x.begin() + long(x.size() / 2));
        std::vector<float> second(x.begin() + long(x.size() / 2), x.end());
        EXPECT_EQ(BrightnessHz(second) > BrightnessHz(first), rises) << path;
    }
    // The miss is low, the catch bright.
    EXPECT_LT(BrightnessHz(ReadWav("sound/miss.wav").Mix()), 700.0f);
    EXPECT_GT(BrightnessHz(ReadWav("sound/catch.wav").Mix()), 1000.0f);
}

TEST(Sounds, MusicDecodesWithTheExpectedLengths) {
    struct Expect {
        const char* path;
        double minSeconds, maxSeconds;
    };
    for (auto [path, lo, hi] :
         {Expect{"sound/Frostmere.ogg", 30.0, 60.0}, Expect{"sound/in_the_snow.ogg", 119.0, 123.0},
          Expect{"sound/result.ogg", 15.0, 30.0}}) {
        SCOPED_TRACE(path);
        Audio a = ReadOgg(path);
        ASSERT_EQ(a.channels, 2);
        EXPECT_EQ(a.rate, kRate);
        EXPECT_GE(a.Seconds(), lo);
        EXPECT_LE(a.Seconds(), hi);
        EXPECT_LT(Peak(a), 1.0f);
        EXPECT_GT(Db(Peak(a)), -20.0f);
    }
}

TEST(Sounds, PlayMusicSitsAFewDecibelsUnderTheSteps) {
    std::vector<float> music = ReadOgg("sound/in_the_snow.ogg").Mix();
    ASSERT_FALSE(music.empty());
    // Heard over the whole game against a single step's loudest moment.
    std::vector<float> heard = AWeighted(music);
    float musicDb = Db(Rms(heard.data(), heard.size()));
    float stepDb = StepDb("animal", "snow");
    EXPECT_GE(stepDb - musicDb, 6.0f);
    EXPECT_LE(stepDb - musicDb, 10.0f);
    // Not only a low rumble: a good share of it lies above 400 Hz, below the crunch band.
    std::vector<float> high(music.size());
    double z1 = 0.0, z2 = 0.0, a = 1.0 - std::exp(-2.0 * M_PI * 400.0 / kRate);
    for (std::size_t i = 0; i < music.size(); ++i) {
        z1 += a * (music[i] - z1);
        z2 += a * ((music[i] - z1) - z2);
        high[i] = float((music[i] - z1) - z2);
    }
    double share = std::pow(Rms(high.data(), high.size()) / Rms(music.data(), music.size()), 2);
    EXPECT_GE(share, 0.2);
    EXPECT_LT(BrightnessHz(music), 1500.0f);
}

TEST(Sounds, LoopingMusicHasNoSeam) {
    for (const char* path : {"sound/Frostmere.ogg", "sound/result.ogg"}) {
        SCOPED_TRACE(path);
        Audio a = ReadOgg(path);
        ASSERT_FALSE(a.channel.empty());
        for (const auto& c : a.channel) {
            std::vector<float> jumps;
            for (std::size_t i = 1; i < c.size(); ++i) jumps.push_back(std::abs(c[i] - c[i - 1]));
            std::sort(jumps.begin(), jumps.end());
            float typical = jumps[jumps.size() * 99 / 100];
            EXPECT_LE(std::abs(c.front() - c.back()), typical);
        }
    }
}

TEST(Sounds, FanfareIsAnMp3StreamFromTheFirstByteToTheLast) {
    auto b = ReadBytes("sound/finish_sound.mp3");
    ASSERT_GT(b.size(), 4000u);
    static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // Walk the frames: each MPEG-1 Layer III header at 44.1 kHz says where the next one starts,
    // so a tag, a gap or a bad header anywhere breaks the chain.
    std::size_t at = 0, frames = 0;
    while (at + 4 <= b.size()) {
        std::uint32_t h =
            Le(b, at, 1) << 24 | Le(b, at + 1, 1) << 16 | Le(b, at + 2, 1) << 8 | Le(b, at + 3, 1);
        ASSERT_EQ(h & 0xFFFE0000u, 0xFFFA0000u) << "no frame sync at byte " << at;
        int bitrate = int(h >> 12 & 0xF);
        ASSERT_GT(bitrate, 0);
        ASSERT_LT(bitrate, 15);
        ASSERT_EQ(h >> 10 & 0x3, 0u) << "not 44.1 kHz";
        at += std::size_t(144 * kKbps[bitrate] * 1000 / kRate) + (h >> 9 & 1);
        ++frames;
    }
    EXPECT_EQ(at, b.size());
    double seconds = double(frames) * 1152.0 / kRate;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 3.5);
}

TEST(Sounds, GeneratorWritesTheSameBytesEveryRun) {
    // A second run into a fresh folder must match the build's files byte for byte: no clock,
    // no uninitialised memory, no random serial may reach the output.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("frostmere_sounds_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string command =
        std::string("\"") + FROSTMERE_SOUNDGEN + "\" \"" + dir.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::string asset = fs::relative(entry.path(), dir).generic_string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> again{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        EXPECT_TRUE(again == ReadBytes(asset)) << asset;
        ++compared;
    }
    fs::remove_all(dir);
    EXPECT_EQ(compared, 18);
}

}  // namespace
