// SPDX-License-Identifier: MIT
#include "app/playback.h"

#include <cinttypes>
#include <cstdio>

#include "app/exit_codes.h"
#include "app/say.h"
#include "game/rules.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/replay/replay.h"

// Words the result line of a run and judges a finished playback against its recording. OtherRules
// is the check before playing, JudgePlayback the one after. Both the summary and the verdict read
// the live game state, so they must run before anything resets it.
std::string SummaryLine(int32_t score, const std::array<int32_t, 7>& catches, uint32_t frames,
                        uint64_t state_hash) {
    // The longest line, with every number at full width, is about 140 characters, so it is never
    // cut.
    char line[200];
    std::snprintf(
        line, sizeof line,
        "score %d catches chicken %d rabbit %d mouse %d deer %d frames %u state %016" PRIx64, score,
        catches[1], catches[2], catches[3], catches[4], frames, state_hash);
    return line;
}

std::string RunSummary(uint32_t frames) {
    return SummaryLine(g_score, g_catch_counts, frames, HashGameState());
}

// Empty means playable; an older and a newer rules version are turned away alike.
std::string OtherRules(const replay::Tape& tape) {
    if (tape.rules == kRulesVersion) return {};
    return "recorded by other rules (version " + std::to_string(tape.rules) +
           "; this game plays version " + std::to_string(kRulesVersion) + ")";
}

int JudgePlayback(int code) {
    const replay::Tape& tape = replay::PlayingTape();
    switch (replay::PlaybackEnding()) {
        case replay::Ending::diverged:
            SayOnStandardError("the replay went astray: " + replay::DivergenceReport());
            return kExitReplayDiffers;
        // A playback cut short, say at frame 300 of 900, cannot match the recorded end state, so
        // nothing is compared and the caller's code stands.
        case replay::Ending::stopped:
        case replay::Ending::running:
            SayOnStandardError("replay stopped at frame " + std::to_string(replay::Frames()) +
                               " of " + std::to_string(tape.frames));
            return code;
        case replay::Ending::finished:
            break;
    }
    // A version 1 recording holds the narrower hash of its time.
    const uint64_t hash = tape.version < 2 ? HashGameStateOfVersion1() : HashGameState();
    // Either mismatch is enough: an equal score with a different hash still returns 4.
    if (g_score != tape.score || hash != tape.state_hash) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "the replay ended differently from the recording: score %d (recorded %d), "
                      "state %016" PRIx64 " (recorded %016" PRIx64 ")",
                      g_score, tape.score, hash, tape.state_hash);
        SayOnStandardError(line);
        return kExitReplayDiffers;
    }
    return code;
}
