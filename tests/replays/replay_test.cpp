// SPDX-License-Identifier: MIT
#include "platform/replay/replay.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/entry.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "screens/temp_dir.h"
#include "support/headless_fixture.h"

namespace {

using replay::Ending;
using replay::Event;
using replay::EventKind;
using replay::Tape;

// A tape with every kind of event, values at the edges of their ranges.
Tape SampleTape() {
    replay::TapeEvents in;
    in.changes = {{0x11, 1}, {0x1E, 1}, {0x11, 0}, {0xff, 7}};
    in.events = {
        {EventKind::keys, 0, 0},
        {EventKind::frame},
        {EventKind::keys, 2, 0},
        {EventKind::clock, 5000},
        {EventKind::random, 0xdeadbeef},
        {EventKind::frame},
        {EventKind::keys, 2, 2},
        {EventKind::clock, 17},  // the clock may go back
        {EventKind::clock, 0x7fffffff},
        {EventKind::random, 0},
        {EventKind::frame},
    };
    Tape t = replay::TapeFromEvents(in);
    t.frames = 3;
    t.score = -2800;
    t.state_hash = 0x0123456789abcdefull;
    return t;
}

bool SameTape(const Tape& ta, const Tape& tb) {
    if (ta.frames != tb.frames || ta.score != tb.score || ta.state_hash != tb.state_hash)
        return false;
    const replay::TapeEvents a = replay::DecodeEvents(ta), b = replay::DecodeEvents(tb);
    if (a.events.size() != b.events.size() || a.changes.size() != b.changes.size()) return false;
    for (std::size_t i = 0; i < a.events.size(); ++i)
        if (a.events[i].kind != b.events[i].kind || a.events[i].value != b.events[i].value ||
            (a.events[i].kind == EventKind::keys &&
             a.events[i].first_change != b.events[i].first_change))
            return false;
    for (std::size_t i = 0; i < a.changes.size(); ++i)
        if (a.changes[i].code != b.changes[i].code || a.changes[i].value != b.changes[i].value)
            return false;
    return true;
}

// The checksum recomputed, so that a test reaches the checks behind it.
void Reseal(std::vector<unsigned char>& file) {
    crypto_generichash(file.data() + file.size() - 32, 32, file.data(), file.size() - 32, nullptr,
                       0);
}

TEST(TapeFile, RoundTripsEveryKindOfEvent) {
    const Tape t = SampleTape();
    const std::vector<unsigned char> file = replay::EncodeTape(t);
    Tape back;
    std::string error;
    ASSERT_TRUE(replay::ParseTape(file.data(), file.size(), back, error)) << error;
    EXPECT_TRUE(SameTape(t, back));
    EXPECT_EQ(replay::DecodeEvents(back).events.size(), 11u);
}

TEST(TapeFile, RefusesDamageWithAReason) {
    const std::vector<unsigned char> good = replay::EncodeTape(SampleTape());
    const std::size_t payload = 32;  // where the events start
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        bool reseal;  // damage that a checksum alone would catch is resealed to reach the rest
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }, false, "not a Frostmere recording"},
        {"foreign", [](auto& f) { f[0] = 'X'; }, false, "not a Frostmere recording"},
        {"header only", [](auto& f) { f.resize(40); }, false, "cut short"},
        {"last byte lost", [](auto& f) { f.pop_back(); }, false, "cut short"},
        {"byte added", [](auto& f) { f.push_back(0); }, false, "too long"},
        {"bit flipped", [](auto& f) { f[f.size() / 2] ^= 4; }, false, "checksum"},
        {"sum flipped", [](auto& f) { f.back() ^= 1; }, false, "checksum"},
        {"newer version", [](auto& f) { f[8] = 2; }, true, "version 2"},
        {"unknown flag", [](auto& f) { f[10] = 2; }, true, "unknown header flags"},
        {"frame count", [](auto& f) { f[12] = 4; }, true, "header says 4 frames"},
        {"unknown event", [=](auto& f) { f[payload] = 'Q'; }, true, "unknown event"},
        {"too many key changes",
         [=](auto& f) {
             f[payload + 1] = 0xff;
             f[payload + 2] = 0x7f;
         },
         true, "bad number of key changes"},
        {"key changes cut", [=](auto& f) { f[payload + 1] = 100; }, true, "cut short"},
        {"clock below zero", [=](auto& f) { f[payload + 10] = 0x01; }, true, "clock out of range"},
        {"padded varint",
         [=](auto& f) {
             f[payload + 1] = 0x80;
             f[payload + 2] = 0;
         },
         true, "bad number of key changes"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> file = good;
        c.damage(file);
        if (c.reseal) Reseal(file);
        Tape t;
        std::string error;
        EXPECT_FALSE(replay::ParseTape(file.data(), file.size(), t, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(TapeFile, LoadRefusesMissingAndOversizedFiles) {
    TempWorkingDir dir;
    Tape t;
    std::string error;
    EXPECT_FALSE(replay::LoadTape("nowhere.rec", t, error));
    EXPECT_NE(error.find("cannot read nowhere.rec"), std::string::npos) << error;

    { std::ofstream("huge.rec"); }
    std::filesystem::resize_file("huge.rec", replay::kMaxFileBytes + 1);  // sparse, not written
    EXPECT_FALSE(replay::LoadTape("huge.rec", t, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    const Tape sample = SampleTape();
    ASSERT_TRUE(replay::SaveTape("sample.rec", sample, error)) << error;
    ASSERT_TRUE(replay::LoadTape("sample.rec", t, error)) << error;
    EXPECT_TRUE(SameTape(sample, t));
}

long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// A file of nothing but frame marks once took twelve bytes of memory per byte of file.
TEST(TapeFile, ALoadedTapeTakesASmallMultipleOfItsFileSize) {
    TempWorkingDir dir;
    constexpr std::size_t kMarks = 24u << 20;
    {
        Tape marks;
        marks.payload.assign(kMarks, 'F');
        marks.frames = kMarks;
        std::string error;
        ASSERT_TRUE(replay::SaveTape("marks.rec", marks, error)) << error;
    }
    // Peak resident memory from here on (Linux: writing 5 to clear_refs resets the peak).
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKiB("VmRSS:");
    Tape t;
    std::string error;
    ASSERT_TRUE(replay::LoadTape("marks.rec", t, error)) << error;
    const long peak = StatusKiB("VmHWM:");
    if (before < 0 || peak < 0) GTEST_SKIP() << "no /proc/self/status";
    const long grown_mib = (peak - before) / 1024;
    std::printf("a %zu MiB recording: %ld MiB at the peak of loading\n", kMarks >> 20, grown_mib);
    EXPECT_EQ(t.payload.size(), kMarks);
#if !defined(__SANITIZE_ADDRESS__)
    // Judged outside the sanitizer, whose allocator pads and holds back memory of its own.
    EXPECT_LE(grown_mib, 3 * static_cast<long>(kMarks >> 20));
#endif
}

// Whole runs of the program on the headless kit, recorded and played back.
class RecordAndReplay : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StopTrace();  // thousands of frames: no call-by-call record
    }
    void TearDown() override {
        replay::Stop();
        HeadlessTest::TearDown();
    }
    // A fresh program: kit, game globals and scene as at start-up.
    void FreshRun() {
        HeadlessTest::TearDown();
        SetUp();
    }
    struct Outcome {
        int32_t score;
        uint64_t hash;
        uint32_t frames;
    };
    static Outcome Run() {
        EXPECT_EQ(RunEntry(), 0);
        return {g_score, HashGameState(), replay::Frames()};
    }
    static void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(headless::LoadKeyScript(text, &error)) << error;
    }
    // A recorded run of `script`, ended after `frames` frames.
    static Outcome Record(const std::string& script, int frames) {
        replay::StartRecording();
        Script(script);
        headless::SetFrameLimit(frames);
        return Run();
    }

    TempWorkingDir dir_;
};

// Start a game, walk a loop through the field, let the clock run out, back to the title.
const char* const kWalk =
    "Z 2 2\nD 10 400\nS 300 900\nA 800 1500\nW 1400 2300\nD 2200 7000\nS 5000 7300\n"
    "X 7290 7290\n";

TEST_F(RecordAndReplay, PlaybackRepeatsTheRunExactly) {
    const Outcome recorded = Record(kWalk, 7400);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);
    ASSERT_EQ(tape.frames, 7400u);

    // Another clock base and no key script: everything the run needs comes from the tape.
    FreshRun();
    headless::SetNow(123456);
    replay::StartPlaying(tape);
    const Outcome played = Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::finished);
    EXPECT_EQ(played.score, recorded.score);
    EXPECT_EQ(played.hash, recorded.hash);
    EXPECT_EQ(played.frames, recorded.frames);
    EXPECT_EQ(headless::FramesPresented(), 7400);

    // The same keys with a live random source make another game: the tape is what repeats it.
    FreshRun();
    EXPECT_NE(Record(kWalk, 7400).hash, recorded.hash);
}

TEST_F(RecordAndReplay, AShortTapeClosesTheWindowWhenItRunsOut) {
    const Outcome recorded = Record("Z 2 2\nW 10 200\n", 300);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);

    FreshRun();
    replay::StartPlaying(tape);
    const Outcome played = Run();  // no frame limit: only the tape can end this run
    EXPECT_EQ(replay::PlaybackEnding(), Ending::finished);
    EXPECT_EQ(played.frames, 300u);
    EXPECT_EQ(played.hash, recorded.hash);
}

// A sound recording may hold any clock up to INT32_MAX: a game that starts within two minutes
// of it sums past it (its end, its prints' expiry). Run under UBSan this once overflowed.
TEST_F(RecordAndReplay, ClocksNearTheTopOfTheRangePlayAsAnyOther) {
    const Outcome recorded = Record(kWalk, 3000);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);
    const int32_t catches = g_catch_counts[1] + g_catch_counts[2] + g_catch_counts[3];

    replay::TapeEvents events = replay::DecodeEvents(tape);
    uint32_t last = 0;
    for (const Event& e : events.events)
        if (e.kind == EventKind::clock) last = std::max(last, e.value);
    const uint32_t shift = 0x7fffffffu - 5 - last;
    for (Event& e : events.events)
        if (e.kind == EventKind::clock) e.value += shift;
    Tape shifted = replay::TapeFromEvents(events);
    shifted.frames = tape.frames;
    // Through the file, as --replay reads it: the reader takes these clocks.
    const std::vector<unsigned char> file = replay::EncodeTape(shifted);
    Tape loaded;
    std::string error;
    ASSERT_TRUE(replay::ParseTape(file.data(), file.size(), loaded, error)) << error;

    FreshRun();
    replay::StartPlaying(loaded);
    const Outcome played = Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::finished);
    EXPECT_EQ(played.frames, recorded.frames);
    EXPECT_EQ(played.score, recorded.score);
    EXPECT_EQ(g_catch_counts[1] + g_catch_counts[2] + g_catch_counts[3], catches);
    EXPECT_GT(g_player.trail.size(), 0u);
}

TEST_F(RecordAndReplay, TheRealEscStopsPlayback) {
    const Outcome recorded = Record("Z 2 2\n", 500);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);

    FreshRun();
    replay::StartPlaying(tape);
    Script("Esc 100 500\n");  // the watcher's keyboard, not the game's
    const Outcome played = Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::stopped);
    EXPECT_EQ(played.frames, 101u);
}

TEST_F(RecordAndReplay, ATapeThatDoesNotFitTheRunIsReported) {
    // Frames with nothing else: the first keyboard read finds no keyboard on the tape.
    Tape tape = replay::TapeFromEvents({{{EventKind::frame}, {EventKind::frame}}, {}});
    tape.frames = 2;
    replay::StartPlaying(tape);
    headless::SetFrameLimit(50);
    Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::diverged);
    EXPECT_NE(replay::DivergenceReport().find("asked for the keyboard"), std::string::npos)
        << replay::DivergenceReport();
    EXPECT_LE(headless::FramesPresented(), 1);
}

}  // namespace
