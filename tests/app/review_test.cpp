// SPDX-License-Identifier: MIT
// A review plays a recording again with the animals drawn over it: what it adds leaves the game's
// own drawing as a plain playback has it, a seek lands on the frame a straight playback shows,
// and a review from the result screen leaves the program's own run as it found it.
#include "app/review.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/assets.h"
#include "app/entry.h"
#include "app/scene.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "platform/trace.h"
#include "screens/temp_dir.h"
#include "screens/title.h"
#include "support/headless_fixture.h"

namespace {

using Lines = std::vector<std::string>;

replay::Tape BotGame() {
    replay::Tape tape;
    std::string error;
    EXPECT_TRUE(replay::LoadTape(FROSTMERE_REPLAYS_DIR "/bot_game.rec", tape, error)) << error;
    return tape;
}

Lines CurrentLines() {
    Lines lines;
    for (const KitCall& c : TracedCalls()) lines.push_back(c.Line());
    return lines;
}

// Whether every line of `part` appears in `whole`, in the same order.
bool InOrderWithin(const Lines& part, const Lines& whole, std::string* missing) {
    std::size_t at = 0;
    for (const std::string& line : part) {
        while (at < whole.size() && whole[at] != line) ++at;
        if (at == whole.size()) {
            *missing = line;
            return false;
        }
        ++at;
    }
    return true;
}

// A frame's drawing up to the review's bar. Sounds are left out: after a seek the sounds of the
// frames played unheard are not playing, so what a frame asks to hear may differ; what it shows
// may not.
Lines Drawing(const Lines& frame) {
    Lines out;
    for (const std::string& line : frame) {
        if (line.rfind("DrawTriangle 0 552 800 552", 0) == 0) break;  // the bar begins
        // (Before anything is drawn the back buffer is the target anyway: the first frame of a
        // run is traced from the start-up, which sets it.)
        if (out.empty() && line.rfind("SetDrawTarget back ", 0) == 0) continue;
        for (const char* drawing : {"Draw", "SetBlend ", "SetDrawTarget ", "SetDrawBrightness "})
            if (line.rfind(drawing, 0) == 0) out.push_back(line);
    }
    return out;
}

// The first line where two frames part, for a failure's message.
std::string FirstDifference(const Lines& a, const Lines& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "line " + std::to_string(i) + ": " + (i < a.size() ? a[i] : "(none)") + " / " +
           (i < b.size() ? b[i] : "(none)");
}

const char* const kPictures[7] = {"",
                                  "image/review/chicken.png",
                                  "image/review/rabbit.png",
                                  "image/review/mouse.png",
                                  "image/review/deer.png",
                                  "image/review/snake.png",
                                  "image/review/wolf.png"};

class Review : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StopTrace();  // traced only around the frames a test looks at
    }
    void TearDown() override {
        headless::SetFrameHook(nullptr);
        replay::Stop();
        HeadlessTest::TearDown();
    }
    void FreshRun() {
        headless::SetFrameHook(nullptr);
        TearDown();
        SetUp();
    }
    static void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(headless::LoadKeyScript(text, &error)) << error;
    }
    // Calls `look` at the end of each frame named by `wanted` (what `number` says the frame is)
    // with that frame's calls; the trace runs only from the frame before each.
    static void LookAtFrames(std::function<bool(int presented)> wanted,
                             std::function<void(int presented, const Lines&)> look) {
        if (wanted(1)) StartTrace(true);
        headless::SetFrameHook([wanted, look](int presented) {
            if (wanted(presented)) {
                look(presented, CurrentLines());
                StopTrace();
            }
            if (wanted(presented + 1)) {
                StartTrace(true);
                ClearTrace();
            }
        });
    }

    // The calls of the frames named by `wanted` in a plain playback of `tape`.
    static std::map<int, Lines> PlainFrames(const replay::Tape& tape,
                                            std::function<bool(int presented)> wanted) {
        std::map<int, Lines> plain;
        replay::StartPlaying(tape);
        LookAtFrames(std::move(wanted),
                     [&](int presented, const Lines& lines) { plain[presented] = lines; });
        EXPECT_EQ(RunEntry(), 0);
        headless::SetFrameHook(nullptr);  // it holds `plain`
        return plain;
    }

    TempWorkingDir dir_;
};

// Every 601st frame of the game, and the ones around a catch: on each, the plain playback's
// calls are found in the review's frame in their order, and every animal of the game's state is
// drawn at its place, in the hunter's view and in the whole field's.
TEST_F(Review, OnlyAddsToTheGamesDrawingAndShowsEveryAnimal) {
    const replay::Tape tape = BotGame();
    const auto sampled = [](int frame) { return frame > 1 && frame % 601 == 0; };

    std::map<int, Lines> plain = PlainFrames(tape, sampled);
    ASSERT_EQ(plain.size(), 12u);

    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole field" : "hunter's view");
        FreshRun();
        if (whole) Script("V 1 1\n");  // (a key down at start-up counts as held)
        BeginWithReview(tape, {.leave_at_end = true});
        int looked = 0, game_frames = 0, animals_seen = 0;
        LookAtFrames(sampled, [&](int presented, const Lines& lines) {
            ++looked;
            ASSERT_EQ(static_cast<int>(ReviewShownFrame()), presented);
            std::string missing;
            EXPECT_TRUE(InOrderWithin(plain[presented], lines, &missing))
                << "frame " << presented << " lacks " << missing;
            if (g_scene != Scene::game) return;  // the result screen shows no field
            ++game_frames;
            ASSERT_EQ(g_animals.size(), 56u);
            for (const auto& a : g_animals) {
                const int cell = whole ? 20 : 40;
                const int x = whole ? static_cast<int>(a->x / 8) - 10
                                    : static_cast<int>(a->x) + g_camera_x - 20;
                const int y = whole ? static_cast<int>(a->y / 8) - 10
                                    : static_cast<int>(a->y) + g_camera_y - 20;
                // Off the field a picture is left out.
                if (x + cell / 2 <= -cell || y + cell / 2 <= -cell || x + cell / 2 >= 500 + cell ||
                    y + cell / 2 >= 500 + cell)
                    continue;
                char want[160];
                const std::string picture = std::string(kPictures[a->footprint_kind]) + "#" +
                                            std::to_string(a->direction & 3);
                if (whole)
                    std::snprintf(want, sizeof want, "DrawImageStretched %d %d %d %d %s 1", x, y,
                                  x + cell, y + cell, picture.c_str());
                else
                    std::snprintf(want, sizeof want, "DrawImage %d %d %s 1", x, y, picture.c_str());
                bool found = false;
                for (const std::string& line : lines)
                    found = found || line.rfind(std::string(want) + " | ", 0) == 0;
                EXPECT_TRUE(found) << "frame " << presented << ": no " << want;
                ++animals_seen;
            }
        });
        EXPECT_EQ(RunEntry(), 0);
        EXPECT_EQ(looked, 12);
        EXPECT_EQ(game_frames, 11);
        // The hunter's view shows a few animals at a time; the whole field all those on the map.
        EXPECT_GE(animals_seen, whole ? 11 * 40 : 11);
    }
}

// Tab hides the animals: each frame, up to the review's bar, is then the plain playback's, so a
// player sees the field as the hunter saw it.
TEST_F(Review, TabShowsTheFieldAsTheHunterSawIt) {
    const replay::Tape tape = BotGame();
    const auto sampled = [](int frame) { return frame > 1 && frame % 1201 == 0; };
    std::map<int, Lines> plain = PlainFrames(tape, sampled);

    FreshRun();
    Script("Tab 1 1\n");
    BeginWithReview(tape, {.leave_at_end = true});
    int looked = 0;
    LookAtFrames(sampled, [&](int presented, const Lines& lines) {
        ++looked;
        Lines shown = Drawing(lines);
        while (!shown.empty() && shown.back().rfind("SetBlend ", 0) == 0)
            shown.pop_back();  // the bar's own blend, set before it draws
        const Lines want = Drawing(plain[presented]);
        EXPECT_EQ(shown, want) << "frame " << presented << ": " << FirstDifference(shown, want);
    });
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_EQ(looked, static_cast<int>(plain.size()));
}

struct Seen {
    uint32_t frame = 0;
    uint64_t hash = 0;
    Lines drawing;
};

// Seeks by every key that seeks: the frame each lands on is the frame a straight playback shows
// there, state and picture alike.
TEST_F(Review, ASeekLandsOnTheFrameAStraightPlaybackShows) {
    const replay::Tape tape = BotGame();
    // Every frame is played, the bot's Esc held on the result screen too (only the player's
    // own Esc quits).
    const uint32_t last = tape.frames;
    struct Case {
        const char* key;
        const char* what;
        uint32_t lands_on;
    };
    // Each pressed 30 frames after the one before: 29 frames played on from where the last
    // landed, unless paused.
    const Case cases[] = {
        {"06", "the middle (5)", last / 2},
        {"Left", "5 s back", last / 2 + 29 - 300},
        {"Right", "5 s on", last / 2 + 29 - 300 + 29 + 300},
        {"0A", "nine tenths (9)", last * 9 / 10},
        {"Space", "paused", last * 9 / 10 + 29},
        {"Period", "a frame on", last * 9 / 10 + 30},
        {"Comma", "a frame back", last * 9 / 10 + 29},
        {"Comma", "a frame back again", last * 9 / 10 + 28},
        {"02", "a tenth, paused", last / 10},
        {"PageUp", "back, paused", last / 10 - 300},
        {"PageDown", "on, paused", last / 10},
        {"Home", "the start", 1},
        {"Space", "playing again", 2},
        {"0A", "nine tenths again", last * 9 / 10},
        {"Right", "5 s on", last * 9 / 10 + 329},
        {"Right", "5 s on", last * 9 / 10 + 658},
        {"Right", "past the end: the end", last},
    };
    std::string script;
    std::set<int> pressed_at;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int at = 30 * static_cast<int>(i + 1);
        script +=
            std::string(cases[i].key) + " " + std::to_string(at) + " " + std::to_string(at) + "\n";
        pressed_at.insert(at + 1);  // the frame presented with the key down
    }
    Script(script);
    headless::SetFrameLimit(30 * static_cast<int>(std::size(cases)) + 20);
    BeginWithReview(tape, {});
    std::vector<Seen> landed;
    LookAtFrames([&](int presented) { return pressed_at.count(presented) != 0; },
                 [&](int, const Lines& lines) {
                     landed.push_back({ReviewShownFrame(), HashGameState(), Drawing(lines)});
                 });
    EXPECT_EQ(RunEntry(), 0);
    ASSERT_EQ(landed.size(), std::size(cases));
    std::set<uint32_t> targets;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(landed[i].frame, cases[i].lands_on) << cases[i].what;
        targets.insert(landed[i].frame);
    }

    FreshRun();
    BeginWithReview(tape, {.leave_at_end = true});
    std::map<uint32_t, Seen> straight;
    LookAtFrames([&](int presented) { return targets.count(static_cast<uint32_t>(presented)); },
                 [&](int presented, const Lines& lines) {
                     straight[static_cast<uint32_t>(presented)] = {ReviewShownFrame(),
                                                                   HashGameState(), Drawing(lines)};
                 });
    EXPECT_EQ(RunEntry(), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Seen& seek = landed[i];
        ASSERT_EQ(straight.count(seek.frame), 1u) << "frame " << seek.frame;
        const Seen& plain = straight[seek.frame];
        EXPECT_EQ(plain.frame, seek.frame);
        EXPECT_EQ(seek.hash, plain.hash) << "frame " << seek.frame;
        EXPECT_FALSE(seek.drawing.empty());
        EXPECT_TRUE(seek.drawing == plain.drawing)
            << "frame " << seek.frame << ", " << FirstDifference(seek.drawing, plain.drawing);
    }
}

// The steps, the catches and the music are heard at 1x (and 2x) and not above.
TEST_F(Review, SoundsAreHeardUpTo2xAndNotAbove) {
    Script("Up 600 600\nUp 602 602\n");  // 4x from frame 603
    headless::SetFrameLimit(900);
    BeginWithReview(BotGame(), {});
    int heard_slow = 0, heard_fast = 0;
    headless::SetFrameHook([&](int presented) {
        if (g_scene != Scene::game) return;
        int heard = 0;
        for (const int sound : {g_play_music, g_player_snow_sound, g_player_soil_sound,
                                g_animal_snow_sound, g_animal_soil_sound, g_enemy_snow_sound,
                                g_enemy_soil_sound, g_catch_sound, g_miss_sound})
            heard += IsSoundPlaying(sound);
        if (presented >= 300 && presented < 600) heard_slow += heard;
        if (presented >= 700) heard_fast += heard;  // once the last sounds heard have ended
    });
    EXPECT_EQ(RunEntry(), 0);
    EXPECT_GT(heard_slow, 300);  // the music alone plays on every frame
    EXPECT_EQ(heard_fast, 0);
}

// R on the result screen, watched and left with X: the result screen goes on as it was (the X
// does not take it to the title), and the run's recording, review and all, plays back to the
// same end.
TEST_F(Review, FromTheResultScreenLeavesTheRunAsItWas) {
    SetGameLengthMs(3000);
    replay::StartRecording();
    // The game ends near frame 185; R at 200, 4x from 230, V at 240, X at 400.
    Script("Z 2 2\nD 10 150\nR 200 200\nUp 230 230\nUp 232 232\nV 240 240\nX 400 400\n");
    headless::SetFrameLimit(460);
    struct Look {
        Scene scene;
        int32_t score;
        uint64_t hash;
        uint32_t shown;
    };
    std::map<int, Look> at;
    headless::SetFrameHook([&](int presented) {
        if (presented == 199 || presented == 300 || presented == 402 || presented == 460)
            at[presented] = {g_scene, g_score, HashGameState(), ReviewShownFrame()};
    });
    EXPECT_EQ(RunEntry(), 0);
    SetGameLengthMs(120000);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[199].scene, Scene::result);
    EXPECT_GT(at[300].shown, 100u) << "no review under way";
    for (const int frame : {402, 460}) {
        EXPECT_EQ(at[frame].scene, Scene::result) << frame;
        EXPECT_EQ(at[frame].score, at[199].score) << frame;
        EXPECT_EQ(at[frame].hash, at[199].hash) << frame;
        EXPECT_EQ(at[frame].shown, 0u) << frame;
    }
    const replay::Tape recorded = replay::RecordedTape(g_score, HashGameState());
    replay::Tape kept;
    ASSERT_TRUE(replay::KeptGame(kept));
    EXPECT_EQ(kept.score, at[199].score);

    FreshRun();
    SetGameLengthMs(3000);
    replay::StartPlaying(recorded);
    EXPECT_EQ(RunEntry(), 0);
    SetGameLengthMs(120000);
    EXPECT_EQ(replay::PlaybackEnding(), replay::Ending::finished) << replay::DivergenceReport();
    EXPECT_EQ(g_score, recorded.score);
    EXPECT_EQ(HashGameState(), recorded.state_hash);
}

// Esc in a review: a tap leaves it for the result screen, as X does; held, it quits the program
// from the review as from anywhere, after 36 frames.
TEST_F(Review, EscTappedLeavesAndHeldQuits) {
    SetGameLengthMs(3000);
    // The game ends near frame 185; R at 200, Esc tapped at 260; R again at 300, Esc held from
    // 350.
    Script("Z 2 2\nD 10 150\nR 200 200\nEsc 260 262\nR 300 300\nEsc 350 600\n");
    headless::SetFrameLimit(600);
    std::map<int, std::pair<Scene, uint32_t>> at;
    headless::SetFrameHook([&](int presented) { at[presented] = {g_scene, ReviewShownFrame()}; });
    EXPECT_EQ(RunEntry(), 0);
    headless::SetFrameHook(nullptr);
    SetGameLengthMs(120000);
    EXPECT_GT(at[259].second, 0u) << "no review under way";
    EXPECT_EQ(at[270].first, Scene::result);
    EXPECT_EQ(at[270].second, 0u) << "the tap did not leave the review";
    EXPECT_GT(at[349].second, 0u) << "no second review";
    EXPECT_EQ(headless::FramesPresented(), 386);  // reads of frames 350..385: 36 of them
    EXPECT_GT(at[385].second, 0u);                // quit from inside the review
}

}  // namespace
