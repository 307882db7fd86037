// SPDX-License-Identifier: MIT
// Reasons a hunt is refused:
//   damaged        not a recording, or one that fails its own checks
//   other-format   a recording of a format version this verifier does not read
//   other-rules    a recording made by another version of the rules
//   clock-backwards a clock read earlier than the one before it
//   astray         the playback asked for something the recording does not hold there, or its
//                  state differs from a check the recording holds (the frame is named)
//   no-game / several-games   a hunt is exactly one game
//   unfinished     the game does not end (time up) inside the recording
//   slow-clock     more frames a second of the game's clock than a real loop gives
//   forged         the recording claims a score or final state the playback does not reach
#include "board/verify/hunt.h"

#include <cstdio>
#include <cstring>

#include "app/entry.h"
#include "app/scene.h"
#include "board/calendar.h"
#include "board/verify/clock_rate.h"
#include "game/daily.h"
#include "game/rules.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "screens/highscore.h"

namespace verify {

namespace {

// What the frames of the playback showed, seen between frames.
struct Watch {
    Scene last = Scene::title;
    int games = 0;
    bool ended = false;
    int32_t score = 0;
    std::array<int32_t, 4> catches{};
    std::vector<int32_t> clocks;  // of the game's frames
    uint32_t game_frames = 0;
    uint64_t game_state = 0;

    void AfterFrame() {
        if (last == Scene::game) {
            clocks.push_back(g_now);  // this frame was a game frame: it read the clock
            if (g_scene != Scene::game && !ended) {
                ended = true;
                game_frames = static_cast<uint32_t>(clocks.size());
                game_state = HashGameState();
                score = g_score;
                for (std::size_t i = 0; i < catches.size(); ++i) catches[i] = g_catch_counts[i + 1];
            }
        } else if (g_scene == Scene::game) {
            ++games;
        }
        last = g_scene;
    }
};

Verdict Refuse(Verdict v, const char* reason, std::string detail) {
    v.ok = false;
    v.reason = reason;
    v.detail = std::move(detail);
    return v;
}

}  // namespace

Verdict VerifyHunt(const std::vector<unsigned char>& file, int64_t today, bool checks) {
    Verdict v;
    replay::Tape tape;
    std::string error;
    // A format this verifier does not know is not damage: a newer game may have written it.
    if (file.size() >= 10 && std::memcmp(file.data(), "FMREPLAY", 8) == 0) {
        const int version = file[8] | file[9] << 8;
        if (version < replay::kOldestVersion || version > replay::kVersion)
            return Refuse(v, "other-format",
                          "recording version " + std::to_string(version) +
                              "; this verifier reads versions " +
                              std::to_string(replay::kOldestVersion) + " to " +
                              std::to_string(replay::kVersion));
    }
    if (!replay::ParseTape(file.data(), file.size(), tape, error))
        return Refuse(v, "damaged", error);
    v.rules = tape.rules;
    // A recording made by other rules holds a game these rules would not play the same.
    if (tape.rules != kRulesVersion)
        return Refuse(v, "other-rules",
                      "recorded by other rules (version " + std::to_string(tape.rules) +
                          "; this verifier plays version " + std::to_string(kRulesVersion) + ")");

    // Walked as the playback reads them, none kept; the parse has checked every one.
    replay::Cursor cursor(tape.payload.data(), tape.payload.size(), tape.version);
    replay::Event e;
    std::string unused;
    const auto no_keys = [](replay::KeyChange) {};
    int64_t last_clock = 0;
    while (!cursor.AtEnd() && cursor.Next(e, no_keys, unused)) {
        if (e.kind == replay::EventKind::random) v.random_values.push_back(e.value);
        const bool clock = e.kind == replay::EventKind::clock ||
                           (e.kind == replay::EventKind::frame && tape.version >= 2);
        if (!clock) continue;
        if (e.value < last_clock)
            return Refuse(v, "clock-backwards",
                          "the clock goes back from " + std::to_string(last_clock) + " to " +
                              std::to_string(e.value) + " ms");
        last_clock = e.value;
    }

    const int32_t claimed_score = tape.score;
    const uint64_t claimed_state = tape.state_hash;
    const uint16_t version = tape.version;
    ChooseKitBackend(KitBackend::headless);
    headless::SetVirtualAssets(true);  // nothing decoded: the rules never look at a picture
    SetFramesUnseen(true);
    SetHighScoreSaving(false);
    replay::SetGameKeeping(false);
    replay::SetStateChecks(checks);
    Watch watch;
    if (tape.begins_at_game) {
        // The game starts before the first frame, as it did when the hunt was played.
        BeginWithGame("");
        watch.last = Scene::game;
        watch.games = 1;
    }
    headless::SetFrameHook([&watch](int) { watch.AfterFrame(); });
    replay::StartPlaying(std::move(tape));
    RunEntry();
    headless::SetFrameHook({});

    v.frames = replay::Frames();
    v.state = HashGameState();
    v.score = watch.ended ? watch.score : g_score;
    v.catches = watch.catches;
    v.played_again = true;
    // A slowed clock also leads the playback astray (the game goes on where it had ended):
    // the cause is named first.
    if (std::string why = CheckClockRate(watch.clocks); !why.empty())
        return Refuse(v, "slow-clock", why);
    switch (replay::PlaybackEnding()) {
        case replay::Ending::diverged:
            return Refuse(v, "astray", replay::DivergenceReport());
        case replay::Ending::finished:
            break;
        default:
            return Refuse(v, "astray",
                          "the playback stopped at frame " + std::to_string(v.frames) + " of " +
                              std::to_string(replay::PlayingTape().frames));
    }
    if (watch.games == 0) return Refuse(v, "no-game", "the recording plays no game");
    if (watch.games > 1)
        return Refuse(v, "several-games",
                      "the recording plays " + std::to_string(watch.games) + " games, not one");
    if (!watch.ended) return Refuse(v, "unfinished", "the game does not end inside the recording");
    // A version 1 recording holds the narrower hash of its time.
    const uint64_t reached = version < 2 ? HashGameStateOfVersion1() : v.state;
    if (g_score != claimed_score || reached != claimed_state)
        return Refuse(v, "forged",
                      "the recording claims score " + std::to_string(claimed_score) +
                          ", the playback reaches " + std::to_string(g_score) +
                          (reached != claimed_state ? " and another final state" : ""));

    if (v.random_values.size() == 1)
        for (int64_t d = today - kDaysBefore; d <= today + kDaysAfter; ++d)
            if (DailyRandom(calendar::FormatDay(d)) == v.random_values[0]) v.day = d;
    // What was played: the same game sent again, however its file is cut or encoded, is this.
    char played[64];
    std::snprintf(played, sizeof played, "%08x-%u-%016llx",
                  v.random_values.empty() ? 0u : v.random_values.front(), watch.game_frames,
                  static_cast<unsigned long long>(watch.game_state));
    v.played = played;
    v.ok = true;
    return v;
}

}  // namespace verify
