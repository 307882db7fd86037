#include <cinttypes>
#include <cstdio>
#include <string>

#include "app/bot.h"
#include "app/entry.h"
#include "app/run_options.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "platform/trace.h"

namespace {

// Exit codes besides the entry's own 0 and -1.
constexpr int kExitUsage = 2;
constexpr int kExitBadRecording = 3;
constexpr int kExitReplayDiffers = 4;

void PrintUsage() {
    std::fputs(
        "usage: frostmere [--headless [--frames N] [--keys FILE] [--bot [--games N]]]\n"
        "                 [--record FILE | --replay FILE] [--trace FILE]\n"
        "  --headless     no window or audio device; virtual 60 Hz clock\n"
        "  --frames N     headless: stop after N frames\n"
        "  --keys FILE    headless: key script, lines of \"KEY FIRST_FRAME LAST_FRAME\"\n"
        "  --bot          headless: a bot plays from the title (--games N: then quits)\n"
        "  --soak-report  bot: memory after games 10, 100, 1000 and the last\n"
        "  --record FILE  keep the keys, clock and random source of this run in FILE\n"
        "  --replay FILE  play a recording back, in the window or headless\n"
        "  --trace FILE   write every kit call, one per line\n",
        stderr);
}

// Standard error when a recording or trace goes to standard output.
std::FILE* g_summary = stdout;

// One line that two runs of the same game share: the score, the catches, the frames and the
// hash of the final state.
void PrintRunSummary(uint32_t frames) {
    std::fprintf(
        g_summary,
        "score %d catches chicken %d rabbit %d mouse %d deer %d frames %u state %016" PRIx64 "\n",
        g_score, g_catch_counts[1], g_catch_counts[2], g_catch_counts[3], g_catch_counts[4], frames,
        HashGameState());
}

// Checks a finished playback against what the recording says it led to.
int JudgePlayback(int code) {
    const replay::Tape& tape = replay::PlayingTape();
    switch (replay::PlaybackEnding()) {
        case replay::Ending::diverged:
            std::fprintf(stderr, "frostmere: the replay went astray: %s\n",
                         replay::DivergenceReport().c_str());
            return kExitReplayDiffers;
        case replay::Ending::stopped:
        case replay::Ending::running:
            std::fprintf(stderr, "frostmere: replay stopped at frame %u of %u\n", replay::Frames(),
                         tape.frames);
            return code;
        case replay::Ending::finished:
            break;
    }
    const uint64_t hash = HashGameState();
    if (g_score != tape.score || hash != tape.state_hash) {
        std::fprintf(stderr,
                     "frostmere: the replay ended differently from the recording: score %d "
                     "(recorded %d), state %016" PRIx64 " (recorded %016" PRIx64 ")\n",
                     g_score, tape.score, hash, tape.state_hash);
        return kExitReplayDiffers;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    RunOptions options;
    std::string error;
    if (!ParseRunOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "frostmere: %s\n", error.c_str());
        PrintUsage();
        return kExitUsage;
    }
    const char* conflict = nullptr;
    if (!options.record_file.empty() && !options.replay_file.empty())
        conflict = "--record and --replay exclude each other";
    else if (!options.replay_file.empty() && (options.bot || !options.keys_file.empty()))
        conflict = "--replay brings its own keys: no --bot or --keys with it";
    else if (options.bot && !options.headless)
        conflict = "--bot plays headless only: add --headless";
    if (conflict) {
        std::fprintf(stderr, "frostmere: %s\n", conflict);
        PrintUsage();
        return kExitUsage;
    }

    // Output paths are checked before the run, not found unwritable after it.
    if (const std::string why = files::CheckOutputPaths({options.record_file, options.trace_file});
        !why.empty()) {
        std::fprintf(stderr, "frostmere: %s\n", why.c_str());
        return kExitUsage;
    }
    if (options.record_file == "-" || options.trace_file == "-") g_summary = stderr;

    if (options.headless) {
        ChooseKitBackend(KitBackend::headless);
        headless::SetFrameLimit(options.frames);
        if (!options.keys_file.empty()) {
            const files::ReadResult script =
                files::ReadBounded(options.keys_file, files::kMaxKeyScriptBytes);
            if (!script.ok || !headless::LoadKeyScript(
                                  std::string(script.bytes.begin(), script.bytes.end()), &error)) {
                std::fprintf(stderr, "frostmere: %s\n",
                             script.ok ? error.c_str() : script.message.c_str());
                return kExitUsage;
            }
        }
    }
    // The whole recording is checked before the game starts: a bad file never half-plays.
    if (!options.replay_file.empty()) {
        replay::Tape tape;
        if (!replay::LoadTape(options.replay_file, tape, error)) {
            std::fprintf(stderr, "frostmere: %s\n", error.c_str());
            return kExitBadRecording;
        }
        replay::StartPlaying(std::move(tape));
    }
    if (!options.record_file.empty()) replay::StartRecording();
    if (!options.trace_file.empty() && !StartTrace(false, options.trace_file, &error)) {
        std::fprintf(stderr, "frostmere: %s\n", error.c_str());
        return kExitUsage;
    }

    int code = 0;
    if (options.bot) {
        BotOptions bot_options;
        bot_options.games = options.games;
        bot_options.soak_report = options.soak_report;
        Bot bot(bot_options);
        code = RunBot(bot);
    } else {
        code = RunEntry();
    }
    StopTrace();

    switch (replay::CurrentMode()) {
        case replay::Mode::recording: {
            PrintRunSummary(replay::Frames());
            const replay::Tape tape = replay::RecordedTape(g_score, HashGameState());
            if (!replay::SaveTape(options.record_file, tape, error)) {
                std::fprintf(stderr, "frostmere: %s\n", error.c_str());
                return kExitBadRecording;
            }
            break;
        }
        case replay::Mode::playing:
            PrintRunSummary(replay::Frames());
            code = JudgePlayback(code);
            break;
        case replay::Mode::off:
            break;
    }
    return code;
}
