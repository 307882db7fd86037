// SPDX-License-Identifier: MIT
// Checks the generated sounds by measurement, since nobody here can listen: formats, lengths,
// loudness, brightness, rhythm, clean edges and tops, music durations, the title loop's seam
// and the MP3 stream.
#include <ebur128.h>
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

double Rms(const float* x, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// What a listener hears: K-weighted loudness through libebur128, an meter independent of the
// generator's own code paths. A sound shorter than the meter's 400 ms window is measured by
// its loudest momentary loudness with silence on both sides.
float LoudnessDb(const std::vector<float>& x) {
    ebur128_state* meter = ebur128_init(1, kRate, EBUR128_MODE_M);
    std::vector<float> padded(std::size_t(0.4 * kRate), 0.0f);
    padded.insert(padded.end(), x.begin(), x.end());
    padded.resize(padded.size() + std::size_t(0.4 * kRate), 0.0f);
    double loudest = -200.0;
    const std::size_t hop = kRate / 100;
    for (std::size_t at = 0; at + hop <= padded.size(); at += hop) {
        ebur128_add_frames_float(meter, padded.data() + at, hop);
        double m = -HUGE_VAL;
        ebur128_loudness_momentary(meter, &m);
        if (std::isfinite(m)) loudest = std::max(loudest, m);
    }
    ebur128_destroy(&meter);
    return float(loudest);
}

float IntegratedDb(const float* x, std::size_t n) {
    ebur128_state* meter = ebur128_init(1, kRate, EBUR128_MODE_I);
    ebur128_add_frames_float(meter, x, n);
    double lufs = -200.0;
    ebur128_loudness_global(meter, &lufs);
    ebur128_destroy(&meter);
    return float(lufs);
}

float TruePeakDb(const std::vector<float>& x) {
    ebur128_state* meter = ebur128_init(1, kRate, EBUR128_MODE_TRUE_PEAK);
    std::vector<float> padded = x;
    padded.resize(x.size() + kRate / 100, 0.0f);
    ebur128_add_frames_float(meter, padded.data(), padded.size());
    double peak = 0.0;
    ebur128_true_peak(meter, 0, &peak);
    ebur128_destroy(&meter);
    return Db(peak);
}

// A clipped or squared wave sits at its peak for a while: the longest run of samples within
// 2 % of the peak. A clean sine of f Hz stays there 2 acos(0.98) / (2 pi f) seconds per crest.
std::size_t LongestRunAtPeak(const std::vector<float>& x) {
    float peak = 0.0f;
    for (float v : x) peak = std::max(peak, std::abs(v));
    std::size_t run = 0, longest = 0;
    float sign = 0.0f;
    for (float v : x) {
        bool at = std::abs(v) >= 0.98f * peak && (run == 0 || std::copysign(1.0f, v) == sign);
        run = at ? run + 1 : (std::abs(v) >= 0.98f * peak ? 1 : 0);
        sign = std::copysign(1.0f, v);
        longest = std::max(longest, run);
    }
    return longest;
}

std::size_t SineRunAtPeak(double hz) {
    return std::size_t(std::ceil(2.0 * std::acos(0.98) / (2.0 * M_PI * hz) * kRate));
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
        std::vector<float> x = a.Mix();
        float peak = Peak(a);
        // Headroom, since sounds overlap: every effect's true peak stays under -4 dBTP.
        EXPECT_LE(TruePeakDb(x), -3.9f);
        EXPECT_GT(Db(peak), -20.0f) << "nearly silent";
        double mean = 0.0;
        for (float v : x) mean += v;
        EXPECT_LT(std::abs(mean / double(x.size())), 0.002) << "DC offset";
        // Starts and ends fade: no click when the sound begins or is cut.
        EXPECT_LT(std::abs(x.front()), 0.01f * peak + 1e-4f);
        EXPECT_LT(std::abs(x.back()), 0.01f * peak + 1e-4f);
        // Not padded with silence at the start: the foot or the chime comes at once. (A step
        // ends in the silence of its stride.)
        auto edge = std::size_t(0.03 * kRate);
        float head = 0.0f;
        for (std::size_t i = 0; i < edge; ++i) head = std::max(head, std::abs(x[i]));
        EXPECT_GT(head, 0.001f * peak);
    }
}

TEST(Sounds, NothingIsClippedOrSquared) {
    // No flat tops anywhere: a crest may stay at the file's peak no longer than a clean sine of
    // the file's lowest pitch would (the steps' thuds and the miss's fall reach down to 90 Hz,
    // the music's bass to 80 Hz); a thump driven into a limiter shows hundreds of samples.
    struct Sound {
        std::string path;
        std::vector<float> x;
        double lowestHz;
    };
    std::vector<Sound> sounds;
    for (const Effect& e : kEffects) sounds.push_back({e.path, ReadWav(e.path).Mix(), 90.0});
    for (const char* m : kMusic) {
        Audio a = ReadOgg(m);
        for (auto& c : a.channel) sounds.push_back({m, std::move(c), 60.0});
    }
    for (const Sound& s : sounds)
        EXPECT_LE(LongestRunAtPeak(s.x), SineRunAtPeak(s.lowestHz)) << s.path;
    // The measure itself: a clean sine passes, the same sine 3 dB into a clipper fails.
    std::vector<float> sine(kRate / 10), clipped(kRate / 10);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        sine[i] = float(std::sin(2.0 * M_PI * 90.0 * double(i) / kRate));
        clipped[i] = std::clamp(1.41f * sine[i], -1.0f, 1.0f);
    }
    EXPECT_LE(LongestRunAtPeak(sine), SineRunAtPeak(90.0));
    EXPECT_GT(LongestRunAtPeak(clipped), SineRunAtPeak(90.0));
}

TEST(Sounds, InterfaceSoundsShareOneLoudness) {
    std::vector<float> levels;
    for (const Effect& e : kEffects)
        if (e.group == Group::interface) levels.push_back(LoudnessDb(ReadWav(e.path).Mix()));
    for (float l : levels) EXPECT_NEAR(l, Median(levels), 1.0f);
}

float StepDb(const std::string& who, const std::string& ground, const std::string& size = "") {
    return LoudnessDb(ReadWav("sound/footstep_" + who + "_" + ground + size + ".wav").Mix());
}

struct Walker {
    const char* who;
    const char* size;
    int footfalls;  // in one stride, each apart from the next by near-silence
};
const Walker kWalkers[] = {{"player", "", 2},
                           {"animal", "", 2},
                           {"animal", "_s", 3},
                           {"animal", "_l", 2},
                           {"enemy", "", 2}};

TEST(Sounds, AnimalsStepsLeadAndTheHuntersBootsSitUnderThem) {
    // Every animal's step at one loudness, snow and soil alike, under the interface sounds.
    std::vector<float> animals;
    for (const Walker& w : kWalkers)
        for (const char* ground : {"snow", "soil"})
            if (w.who != std::string("player")) animals.push_back(StepDb(w.who, ground, w.size));
    const float animal = Median(animals);
    for (float a : animals) EXPECT_NEAR(a, animal, 1.0f);
    const float ui = LoudnessDb(ReadWav("sound/catch.wav").Mix());
    EXPECT_GE(ui - animal, 6.0f);
    EXPECT_LE(ui - animal, 14.0f);
    // The hunter's own boots about 6 dB under them and darker, so the animals stand out.
    for (const char* ground : {"snow", "soil"}) {
        SCOPED_TRACE(ground);
        EXPECT_NEAR(animal - StepDb("player", ground), 6.0f, 1.0f);
    }
    const float boot = BrightnessHz(ReadWav("sound/footstep_player_snow.wav").Mix());
    for (const char* size : {"", "_s", "_l"})
        EXPECT_LT(
            boot,
            0.6f * BrightnessHz(
                       ReadWav(std::string("sound/footstep_animal_snow") + size + ".wav").Mix()))
            << size;
}

// Frames of 5 ms, each its RMS in dB under the file's loudest frame.
std::vector<float> Envelope(const std::vector<float>& x) {
    const std::size_t frame = kRate / 200;
    std::vector<float> db;
    for (std::size_t at = 0; at + frame <= x.size(); at += frame)
        db.push_back(Db(Rms(x.data() + at, frame)));
    float top = *std::max_element(db.begin(), db.end());
    for (float& d : db) d -= top;
    return db;
}

TEST(Sounds, EachStrideIsFootfallsWithSilenceBetween) {
    for (const Walker& w : kWalkers) {
        for (const char* ground : {"snow", "soil"}) {
            std::string path =
                std::string("sound/footstep_") + w.who + "_" + ground + w.size + ".wav";
            SCOPED_TRACE(path);
            std::vector<float> env = Envelope(ReadWav(path).Mix());
            // A footfall starts where the level climbs within 12 dB of the loudest after
            // having dropped 24 dB under it.
            int footfalls = 0, quiet = 0;
            bool armed = true;
            for (float d : env) {
                if (armed && d > -12.0f) {
                    ++footfalls;
                    armed = false;
                }
                if (d < -24.0f) {
                    armed = true;
                    ++quiet;
                }
            }
            EXPECT_EQ(footfalls, w.footfalls);
            // The rest of the stride is silence: a walking animal is heard as steps.
            EXPECT_GE(quiet, int(env.size()) * 3 / 10);
        }
    }
    // The deer's hoof strikes: it is at its loudest within 10 ms of the start.
    std::vector<float> hoof = Envelope(ReadWav("sound/footstep_animal_snow_l.wav").Mix());
    EXPECT_EQ(std::max_element(hoof.begin(), hoof.end()) - hoof.begin() <= 2, true);
}

// The dominant low pitch, by the zero crossings of the low-passed signal where it is loud.
float ThumpHz(const std::vector<float>& x) {
    std::vector<float> low(x.size());
    double z1 = 0.0, z2 = 0.0, a = 1.0 - std::exp(-2.0 * M_PI * 400.0 / kRate);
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
        if (i - last > std::size_t(kRate / 100)) continue;  // in a quiet stretch
        ++loud;
        if ((low[i - 1] < 0.0f) != (low[i] < 0.0f)) ++crossings;
    }
    return loud ? float(crossings) * kRate / (2.0f * float(loud)) : 0.0f;
}

// Seconds the loudest footfall takes to die away (20 dB under its loudest 5 ms).
float ThudDecaySeconds(const std::vector<float>& x) {
    std::vector<float> env = Envelope(x);
    auto top = std::max_element(env.begin(), env.end());
    auto fallen = std::find_if(top, env.end(), [&](float d) { return d < *top - 20.0f; });
    return float(fallen - top) / 200.0f;
}

TEST(Sounds, SnowCrunchesAndSoilThuds) {
    for (const Walker& w : kWalkers) {
        std::string stem = std::string("sound/footstep_") + w.who;
        std::string snow = stem + "_snow" + w.size + ".wav";
        std::string soil = stem + "_soil" + w.size + ".wav";
        SCOPED_TRACE(soil);
        std::vector<float> soilMix = ReadWav(soil).Mix(), snowMix = ReadWav(snow).Mix();
        // Still clearly not snow: much darker, with its weight in a low thud.
        EXPECT_LT(BrightnessHz(soilMix), 0.65f * BrightnessHz(snowMix));
        float hz = ThumpHz(soilMix);
        EXPECT_GE(hz, 90.0f);
        EXPECT_LE(hz, 260.0f);
        // A short thud, not a ringing tone; the mouse's is the shortest.
        float decay = ThudDecaySeconds(soilMix);
        EXPECT_GE(decay, w.size == std::string("_s") ? 0.01f : 0.03f);
        EXPECT_LE(decay, 0.06f);
        // As loud as its snow step.
        EXPECT_NEAR(LoudnessDb(soilMix), LoudnessDb(snowMix), 2.0f);
        // Grit: some of it lies above 2 kHz.
        std::vector<float> diff(soilMix.size(), 0.0f);
        for (std::size_t i = 2; i < soilMix.size(); ++i)
            diff[i] = soilMix[i] - 2.0f * soilMix[i - 1] + soilMix[i - 2];
        EXPECT_GT(Rms(diff.data(), diff.size()), 0.01 * Rms(soilMix.data(), soilMix.size()));
    }
    // The mouse's patter is brighter than the deer's tread.
    EXPECT_GT(BrightnessHz(ReadWav("sound/footstep_animal_snow_s.wav").Mix()),
              BrightnessHz(ReadWav("sound/footstep_animal_snow_l.wav").Mix()));
}

TEST(Sounds, DecisionAndCancelAreSoftBellsThatMoveTheRightWay) {
    // Decision rises, cancel falls: compare the brightness of each half.
    for (auto [path, rises] :
         {std::pair{"sound/decision.wav", true}, std::pair{"sound/cancell.wav", false}}) {
        SCOPED_TRACE(path);
        std::vector<float> x = ReadWav(path).Mix();
        std::vector<float> first(x.begin(), x.begin() + long(x.size() / 4));
        std::vector<float> second(x.begin() + long(x.size() / 4), x.begin() + long(x.size() / 2));
        EXPECT_EQ(BrightnessHz(second) > BrightnessHz(first), rises);
        // Band-limited and soft: no square's buzz, nothing near the top of the band.
        EXPECT_LT(BrightnessHz(x), 1500.0f);
        std::vector<float> top(x.size(), 0.0f);
        for (std::size_t i = 3; i < x.size(); ++i)
            top[i] = x[i] - 3.0f * x[i - 1] + 3.0f * x[i - 2] - x[i - 3];
        EXPECT_LT(Db(Rms(top.data(), top.size()) / Rms(x.data(), x.size())), -35.0f);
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

TEST(Sounds, PlayMusicIsEvenFromItsFirstSecond) {
    std::vector<float> music = ReadOgg("sound/in_the_snow.ogg").Mix();
    ASSERT_GT(music.size(), std::size_t(60 * kRate));
    // The opening is no quieter than the rest: every 12 s, from the start, within 3 LU of the
    // whole. (How far under the steps it sits is heard in the game's own mix, where steps
    // follow each other and overlap: the mix capture test measures that.)
    const float whole = IntegratedDb(music.data(), music.size());
    const auto block = std::size_t(12 * kRate);
    for (std::size_t at = 0; at + block <= music.size(); at += block) {
        SCOPED_TRACE(at / kRate);
        EXPECT_NEAR(IntegratedDb(music.data() + at, block), whole, 3.0f);
    }
    // Audible in its very first second.
    EXPECT_GT(Db(Rms(music.data(), kRate)), Db(Rms(music.data(), music.size())) - 10.0f);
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
