// SPDX-License-Identifier: MIT
#include "platform/replay/replay.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "app/entry.h"
#include "app/scene.h"
#include "game/rules.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/trace.h"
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
        {EventKind::clock, 1000},  // the start's clock
        {EventKind::keys, 0, 0},
        {EventKind::frame, 1016},
        {EventKind::keys, 2, 0},
        {EventKind::random, 0xdeadbeef},
        {EventKind::frame, 17},  // the clock may go back
        {EventKind::keys, 2, 2},
        {EventKind::random, 0},
        {EventKind::check, 0, 0, 0xfedcba9876543210ull},
        {EventKind::frame, 0x7fffffff},
    };
    Tape t = replay::TapeFromEvents(in);
    t.rules = 3;
    t.frames = 3;
    t.score = -2800;
    t.state_hash = 0x0123456789abcdefull;
    return t;
}

// The same in version 1: a clock event per read, frames without a clock, no checks.
Tape SampleVersion1Tape() {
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
        {EventKind::clock, 17},
        {EventKind::clock, 0x7fffffff},
        {EventKind::random, 0},
        {EventKind::frame},
    };
    Tape t = replay::TapeFromEvents(in, 1);
    t.rules = 1;
    t.frames = 3;
    t.score = -2800;
    t.state_hash = 0x0123456789abcdefull;
    return t;
}

bool SameTape(const Tape& ta, const Tape& tb) {
    if (ta.version != tb.version || ta.rules != tb.rules || ta.frames != tb.frames ||
        ta.score != tb.score || ta.state_hash != tb.state_hash)
        return false;
    const replay::TapeEvents a = replay::DecodeEvents(ta), b = replay::DecodeEvents(tb);
    if (a.events.size() != b.events.size() || a.changes.size() != b.changes.size()) return false;
    for (std::size_t i = 0; i < a.events.size(); ++i)
        if (a.events[i].kind != b.events[i].kind || a.events[i].value != b.events[i].value ||
            a.events[i].hash != b.events[i].hash ||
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

TEST(TapeFile, RoundTripsEveryKindOfEventInEitherVersion) {
    for (const Tape& t : {SampleTape(), SampleVersion1Tape()}) {
        const std::vector<unsigned char> file = replay::EncodeTape(t);
        Tape back;
        std::string error;
        ASSERT_TRUE(replay::ParseTape(file.data(), file.size(), back, error)) << error;
        EXPECT_TRUE(SameTape(t, back)) << "version " << t.version;
        EXPECT_EQ(replay::DecodeEvents(back).events.size(), t.version == 1 ? 11u : 10u);
    }
    // Version 1 had no rules version: its recordings were all made by the first rules.
    Tape v1 = SampleVersion1Tape();
    v1.rules = 9;
    const std::vector<unsigned char> file = replay::EncodeTape(v1);
    Tape back;
    std::string error;
    ASSERT_TRUE(replay::ParseTape(file.data(), file.size(), back, error)) << error;
    EXPECT_EQ(back.rules, 1u);
}

TEST(TapeFile, RefusesDamageWithAReason) {
    const std::vector<unsigned char> good = replay::EncodeTape(SampleTape());
    const std::size_t payload = 36;  // where the events start: 'C', two bytes of clock, 'K'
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
        {"newer version", [](auto& f) { f[8] = 3; }, true, "version 3"},
        {"version 0", [](auto& f) { f[8] = 0; }, true, "version 0"},
        {"unknown flag", [](auto& f) { f[10] = 2; }, true, "unknown header flags"},
        {"frame count", [](auto& f) { f[16] = 4; }, true, "header says 4 frames"},
        {"no start clock", [=](auto& f) { f[payload] = 'F'; }, true, "begin with its clock"},
        {"unknown event", [=](auto& f) { f[payload + 3] = 'Q'; }, true, "unknown event"},
        {"too many key changes",
         [=](auto& f) {
             f[payload + 4] = 0xff;
             f[payload + 5] = 0x7f;
         },
         true, "bad number of key changes"},
        {"key changes cut", [=](auto& f) { f[payload + 4] = 100; }, true, "cut short"},
        {"clock below zero", [=](auto& f) { f[payload + 1] = 0x01; }, true, "clock out of range"},
        {"padded varint",
         [=](auto& f) {
             f[payload + 4] = 0x80;
             f[payload + 5] = 0;
         },
         true, "bad number of key changes"},
        {"check cut short", [](auto& f) { f[f.size() - 32 - 6] = 'H'; }, true, "cut short"},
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
        marks.version = 1;  // a bare frame mark is one byte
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
    // One game, the same each run: with a live random value about one game in a hundred
    // (the animals differ) ended with the player on bare soil and no print left.
    UseRandomValueOnce(20261218u);
    const Outcome recorded = Record(kWalk, 3000);
    ASSERT_EQ(LastSystemRandomValue(), 20261218u);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);
    const int32_t catches = g_catch_counts[1] + g_catch_counts[2] + g_catch_counts[3];

    replay::TapeEvents events = replay::DecodeEvents(tape);
    const auto is_clock = [](const Event& e) {
        return e.kind == EventKind::clock || e.kind == EventKind::frame;
    };
    uint32_t last = 0;
    for (const Event& e : events.events)
        if (is_clock(e)) last = std::max(last, e.value);
    const uint32_t shift = 0x7fffffffu - 5 - last;
    for (Event& e : events.events)
        if (is_clock(e)) e.value += shift;
    // The state checks hold the clock too: they are left out (the final state is not compared).
    std::erase_if(events.events, [](const Event& e) { return e.kind == EventKind::check; });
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
    Script("Esc 60 60\nEsc 100 500\n");  // the watcher's keyboard, not the game's
    const Outcome played = Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::stopped);
    // The tap paused the playback after frame 61, as the watcher's P would; held, Esc quit
    // from the pause.
    EXPECT_EQ(played.frames, 62u);
    EXPECT_EQ(headless::FramesPresented(), 135);  // reads of frames 100..135: 36 of them
}

// The ring that fills while Esc is held is counted in frames and read from the player's own keys:
// holding Esc short of quitting changes nothing a recording holds but the keys (no clock, no
// random value, no state), and the ring is drawn one slice a frame whatever the clock says.
TEST_F(RecordAndReplay, HoldingEscChangesNothingButTheKeys) {
    // Everything but the keyboard events, in order.
    auto rest = [] {
        std::vector<std::pair<char, uint64_t>> events;
        const Tape tape = replay::RecordedTape(0, 0);
        for (const replay::Event& e : replay::DecodeEvents(tape).events)
            if (e.kind != EventKind::keys)
                events.emplace_back(static_cast<char>(e.kind),
                                    e.kind == EventKind::check ? e.hash : e.value);
        return events;
    };
    // The same game both times: the system random value its start takes is fixed.
    UseRandomValueOnce(20261218);
    Record("Z 2 2\nD 10 300\n", 300);
    const auto plain = rest();
    const uint64_t plain_hash = HashGameState();
    ASSERT_GT(plain.size(), 300u);
    FreshRun();
    StartTrace(true);
    SetTraceFilter({"DrawTriangle", "DrawText"});
    int ring = 0, slices = 0;
    headless::SetFrameHook([&](int) {
        for (const KitCall& c : TracedCalls()) {
            // The ring's slices share its centre (30, 573).
            slices += c.name == "DrawTriangle" && c.args.starts_with("30 573 ");
            ring += c.name == "DrawText" && c.args.ends_with("\"Hold Esc to quit / 長押しで終了\"");
        }
        ClearTrace();
    });
    // Held for the last 35 frames (read at 265..299): one short of quitting.
    UseRandomValueOnce(20261218);
    Record("Z 2 2\nD 10 300\nEsc 265 300\n", 300);
    headless::SetFrameHook(nullptr);
    StopTrace();
    SetTraceFilter({});
    EXPECT_EQ(headless::FramesPresented(), 300);
    EXPECT_EQ(rest(), plain);
    EXPECT_EQ(HashGameState(), plain_hash);
    EXPECT_EQ(ring, 35);
    EXPECT_EQ(slices, 35 * 36 / 2);  // 1, 2, ... 35 slices
}

TEST_F(RecordAndReplay, ATapeThatDoesNotFitTheRunIsReported) {
    // Frames with nothing else: the first keyboard read finds no keyboard on the tape.
    Tape tape = replay::TapeFromEvents(
        {{{EventKind::clock, 0}, {EventKind::frame, 16}, {EventKind::frame, 33}}, {}});
    tape.frames = 2;
    replay::StartPlaying(tape);
    headless::SetFrameLimit(50);
    Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::diverged);
    EXPECT_NE(replay::DivergenceReport().find("asked for the keyboard"), std::string::npos)
        << replay::DivergenceReport();
    EXPECT_LE(headless::FramesPresented(), 1);
}

// The clock is the frame's: more reads in a frame, while recording or playing, change nothing.
TEST_F(RecordAndReplay, MoreClockReadsInAFrameChangeNoRecording) {
    int mismatches = 0;
    bool was_game = false;  // the frame before was a game's: this one read the clock for g_now
    const auto read_more = [&](int) {
        const int32_t first = NowMs();
        if (NowMs() != first || (was_game && g_scene == Scene::game && first != g_now))
            ++mismatches;
        was_game = g_scene == Scene::game;
    };
    headless::SetFrameHook(read_more);
    const Outcome recorded = Record(kWalk, 3000);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);
    EXPECT_EQ(mismatches, 0);

    // Played back without the extra reads, then with twice as many.
    for (const bool more : {false, true}) {
        FreshRun();
        was_game = false;
        headless::SetFrameHook(more ? std::function<void(int)>([&](int f) {
            NowMs();
            read_more(f);
        })
                                    : nullptr);
        replay::StartPlaying(tape);
        const Outcome played = Run();
        EXPECT_EQ(replay::PlaybackEnding(), Ending::finished) << replay::DivergenceReport();
        EXPECT_EQ(played.hash, recorded.hash);
    }
    EXPECT_EQ(mismatches, 0);
    headless::SetFrameHook(nullptr);
}

// A check every 120 frames, with the rules' version on the tape; a tape changed in the middle of
// a game is caught at the first check after the change, which the report names.
TEST_F(RecordAndReplay, ChecksNameTheFirstFrameThatDiffers) {
    const Outcome recorded = Record(kWalk, 3000);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);
    EXPECT_EQ(tape.rules, kRulesVersion);
    replay::TapeEvents events = replay::DecodeEvents(tape);
    EXPECT_EQ(std::count_if(events.events.begin(), events.events.end(),
                            [](const Event& e) { return e.kind == EventKind::check; }),
              (3000 - 1) / 120);

    // S held from frame 1000 on: the player walks elsewhere.
    uint32_t frames = 0;
    for (Event& e : events.events) {
        if (e.kind == EventKind::frame) ++frames;
        if (e.kind != EventKind::keys || frames != 1000) continue;
        const auto first = static_cast<uint32_t>(events.changes.size());
        for (uint32_t i = 0; i < e.value; ++i)
            events.changes.push_back(events.changes[e.first_change + i]);
        events.changes.push_back({key::s, 1});
        e.first_change = first;
        ++e.value;
        break;
    }
    Tape changed = replay::TapeFromEvents(events);
    changed.frames = tape.frames;
    changed.score = tape.score;
    changed.state_hash = tape.state_hash;

    FreshRun();
    replay::StartPlaying(changed);
    const Outcome played = Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::diverged);
    EXPECT_NE(replay::DivergenceReport().find("at frame 1080 the game's state differs"),
              std::string::npos)
        << replay::DivergenceReport();
    EXPECT_EQ(played.frames, 1080u);
}

// A tape that began as version 1 plays back recorded again in the current format: the same run,
// now with its checks, which play back on their own.
TEST_F(RecordAndReplay, AVersion1TapeIsRecordedAgainAsTheSameRun) {
    const Outcome recorded = Record(kWalk, 2000);
    const Tape tape = replay::RecordedTape(recorded.score, recorded.hash);
    // The run as version 1 held it: a clock event where the game read the clock, frames bare.
    replay::TapeEvents v2 = replay::DecodeEvents(tape);
    replay::TapeEvents v1{{}, v2.changes};
    bool reads = false;  // whether the game reads the clock in the frame: from its first game on
    uint32_t frame_clock = 0;
    int64_t after_keys = -1;  // a game frame reads the clock after the keyboard: this one
    for (const Event& e : v2.events) {
        if (e.kind == EventKind::check) continue;
        if (e.kind == EventKind::clock || e.kind == EventKind::frame) frame_clock = e.value;
        if (e.kind == EventKind::clock) continue;
        if (e.kind == EventKind::frame) {
            v1.events.push_back({EventKind::frame});
            if (reads) after_keys = e.value;
            continue;
        }
        // The game's start reads the clock just before its reseed.
        if (e.kind == EventKind::random && !reads) {
            v1.events.push_back({EventKind::clock, frame_clock});
            reads = true;
        }
        v1.events.push_back(e);
        if (e.kind == EventKind::keys && after_keys >= 0) {
            v1.events.push_back({EventKind::clock, static_cast<uint32_t>(after_keys)});
            after_keys = -1;
        }
    }
    ASSERT_TRUE(reads);
    Tape old = replay::TapeFromEvents(v1, 1);
    old.frames = tape.frames;
    old.score = tape.score;
    old.state_hash = recorded.hash;

    FreshRun();
    replay::StartPlaying(old, true);
    const Outcome converted_run = Run();
    EXPECT_EQ(converted_run.frames, recorded.frames);
    EXPECT_EQ(converted_run.score, recorded.score);
    const Tape converted = replay::RecordedTape(converted_run.score, converted_run.hash);
    EXPECT_EQ(converted.version, replay::kVersion);
    EXPECT_EQ(converted.frames, tape.frames);

    FreshRun();
    replay::StartPlaying(converted);
    const Outcome played = Run();
    EXPECT_EQ(replay::PlaybackEnding(), Ending::finished) << replay::DivergenceReport();
    EXPECT_EQ(played.hash, converted_run.hash);
    EXPECT_EQ(played.score, recorded.score);
}

}  // namespace
