// SPDX-License-Identifier: MIT
// frostmere_convert_recording IN OUT: plays IN (any format this game reads) headless and writes
// what it played to OUT in the current format. The run is the same game: the score and frames
// must match what IN recorded, or nothing is written. Prints the summary line before and after
// (the state hash may differ when the hash covers more than it did).
#include <cinttypes>
#include <cstdio>
#include <string>

#include "app/entry.h"
#include "app/playback.h"
#include "app/say.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "platform/notice.h"
#include "platform/replay/replay.h"
#include "screens/highscore.h"

int main(int argc, char** argv) {
    SetNoticeSink(SayOnStandardError);
    if (argc != 3) {
        std::fprintf(stderr, "usage: frostmere_convert_recording IN.rec OUT.rec\n");
        return 2;
    }
    replay::Tape old;
    std::string error;
    if (!replay::LoadTape(argv[1], old, error)) {
        SayOnStandardError(error);
        return 3;
    }
    if (const std::string why = OtherRules(old); !why.empty()) {
        SayOnStandardError(std::string(argv[1]) + ": " + why);
        return 6;
    }
    const uint16_t old_version = old.version;
    const int32_t old_score = old.score;
    const uint32_t old_frames = old.frames;
    const uint64_t old_hash = old.state_hash;

    ChooseKitBackend(KitBackend::headless);
    SetHighScoreSaving(false);
    replay::StartPlaying(std::move(old), true);
    RunEntry();
    if (replay::PlaybackEnding() != replay::Ending::finished) {
        SayOnStandardError("the playback did not finish: " + replay::DivergenceReport());
        return 4;
    }
    const replay::Tape converted = replay::RecordedTape(g_score, HashGameState());
    if (g_score != old_score || converted.frames != old_frames) {
        SayOnStandardError("the playback ended otherwise: score " + std::to_string(g_score) +
                           " (recorded " + std::to_string(old_score) + "), frames " +
                           std::to_string(converted.frames) + " (recorded " +
                           std::to_string(old_frames) + ")");
        return 4;
    }
    if (!replay::SaveTape(argv[2], converted, error)) {
        SayOnStandardError(error);
        return 2;
    }
    std::printf("version %u state %016" PRIx64 "\nversion %u %s\n", old_version, old_hash,
                converted.version, RunSummary(converted.frames).c_str());
    return 0;
}
