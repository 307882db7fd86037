// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/bot.h"
#include "app/entry.h"
#include "app/exit_codes.h"
#include "app/hunt_sender.h"
#include "app/playback.h"
#include "app/review.h"
#include "app/run_options.h"
#include "app/say.h"
#include "app/setup_comforts.h"
#include "app/user_dir.h"
#include "build_settings.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "platform/notice.h"
#include "platform/replay/replay.h"
#include "platform/stop_signals.h"
#include "platform/trace.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_board.h"
#include "platform/web/web_page.h"
#endif
#include "screens/highscore.h"
#include "screens/title.h"

namespace {

// Standard error when a recording or trace goes to standard output.
std::FILE* g_summary = stdout;

// One line on standard error: a file name with a newline or escape in it stays on its line
// and cannot draw on the terminal.
void Say(const std::string& what, const char* after = "") {
    std::string line = "frostmere: " + what + after;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    std::fprintf(stderr, "%s\n", line.c_str());
}

void PrintSummary(int32_t score, const std::array<int32_t, 7>& catches, uint32_t frames,
                  uint64_t state_hash) {
    std::fprintf(g_summary, "%s\n", SummaryLine(score, catches, frames, state_hash).c_str());
}
void PrintRunSummary(uint32_t frames) {
    std::fprintf(g_summary, "%s\n", RunSummary(frames).c_str());
}

// A review from the command line ends as a playback of its recording would: its line, and the
// recording's own outcome checked when it was watched to the end.
int JudgeReview(int code, const replay::Tape& tape) {
    const ReviewOutcome& out = LastReviewOutcome();
    PrintSummary(out.score, out.catches, out.seam_frames, out.state_hash);
    if (out.diverged) {
        SayOnStandardError("the replay went astray: " + out.report);
        return kExitReplayDiffers;
    }
    // A version 1 recording holds the narrower hash of its time: its score is what is compared.
    const bool same_state = tape.version < 2 || out.state_hash == tape.state_hash;
    if (out.finished && (out.score != tape.score || !same_state)) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "the replay ended differently from the recording: score %d (recorded %d), "
                      "state %016llx (recorded %016llx)",
                      out.score, tape.score, static_cast<unsigned long long>(out.state_hash),
                      static_cast<unsigned long long>(tape.state_hash));
        SayOnStandardError(line);
        return kExitReplayDiffers;
    }
    return code;
}

// A recording read whole and checked before anything plays: kExitOk, or the exit code of what
// is wrong with it, said on standard error (and, in a page, where the picture would be).
int LoadCheckedTape(const std::string& path, replay::Tape& tape) {
    std::string why;
    int code = kExitOk;
    if (!replay::LoadTape(path, tape, why)) {
        code = kExitBadRecording;
    } else if (why = OtherRules(tape); !why.empty()) {
        why = path + ": " + why;
        code = kExitOtherRules;
    }
    if (code == kExitOk) return code;
    Say(why);
#ifdef __EMSCRIPTEN__
    // The page's file name is its own affair, not the player's.
    if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
    web::ShowMessage("This hunt cannot be watched: " + why + ".");
#endif
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    SetNoticeSink(SayOnStandardError);
    RunOptions options;
    std::string error;
    if (!ParseRunOptions(argc, argv, options, error)) {
        Say(error, " (see frostmere --help)");
        return kExitUsage;
    }
    // From here a signal ends the run as closing the window does.
    CatchStopSignals();
    if (options.help) {
        PrintHelp(stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("frostmere %s\n", FROSTMERE_VERSION);
        if (options.verbose) {
            if (options.headless) ChooseKitBackend(KitBackend::headless);
            std::printf("renderer: %s\n", KitRendererDescription());
        }
        return kExitOk;
    }
    if (options.user_dir) {
        // Files named on the command line stay where the shell that named them is.
        for (std::string* path : {&options.keys_file, &options.trace_file, &options.record_file,
                                  &options.replay_file, &options.review_file})
            if (!path->empty() && *path != "-") *path = std::filesystem::absolute(*path).string();
        std::string folder;
        if (!EnterUserDir(folder, error)) {
            Say(error);
            return kExitUsage;
        }
    }
    // Somebody else's recording or the bot's games are not the player's best.
    const bool players_hunts =
        options.replay_file.empty() && options.review_file.empty() && !options.bot;
    SetHighScoreSaving(players_hunts);

    // Output paths are checked before the run, not found unwritable after it.
    if (const std::string why = files::CheckOutputPaths({options.record_file, options.trace_file});
        !why.empty()) {
        Say(why);
        return kExitUsage;
    }
    if (options.record_file == "-" || options.trace_file == "-") {
        if (options.bot) {
            std::fprintf(stderr,
                         "frostmere: the bot writes its lines to standard output: give "
                         "--record and --trace a file\n");
            return kExitUsage;
        }
        g_summary = stderr;
    }

    if (options.headless) {
        ChooseKitBackend(KitBackend::headless);
        headless::SetFrameLimit(options.frames);
        if (!options.keys_file.empty()) {
            const files::ReadResult script =
                files::ReadBounded(options.keys_file, files::kMaxKeyScriptBytes);
            if (!script.ok || !headless::LoadKeyScript(
                                  std::string(script.bytes.begin(), script.bytes.end()), &error)) {
                Say(script.ok ? error : script.message);
                return kExitUsage;
            }
        }
    }
    // The whole recording is checked before the game starts: a bad file never half-plays.
    if (!options.replay_file.empty()) {
        replay::Tape tape;
        if (const int code = LoadCheckedTape(options.replay_file, tape); code != kExitOk)
            return code;
        replay::StartPlaying(std::move(tape));
    }
    replay::Tape review_tape;
    if (!options.review_file.empty()) {
        if (const int code = LoadCheckedTape(options.review_file, review_tape); code != kExitOk)
            return code;
        // Headless with no frame limit nothing but the recording's end can end it.
        BeginWithReview(review_tape, {.leave_at_end = options.headless && options.frames < 0});
    }
    if (!options.daily_date.empty()) BeginWithGame(options.daily_date);
    if (!options.record_file.empty()) replay::StartRecording(!options.daily_date.empty());
    if (!options.trace_file.empty() && !StartTrace(false, options.trace_file, &error)) {
        Say(error);
        return kExitUsage;
    }

    SetUpComforts(options);
    {
#ifdef __EMSCRIPTEN__
        // A page sends only to the board whose /play it came from, through the browser.
        BoardSetup board;
        board.outbox = web::kOutbox;
        if (web::PageHasBoard()) SendThroughPage({web::StartHuntPost, web::HuntPostAnswered});
#else
        BoardSetup board{RunSettings().board_url, RunSettings().board_name,
                         RunSettings().board_send_always, OutboxFolder(), board::Send};
        if (!options.board_url.empty()) board.url = options.board_url;
        if (!options.board_name.empty()) board.name = options.board_name;
#endif
        // Somebody else's recording or the bot's games are not the player's hunts.
        SetUpSending(board, players_hunts);
        SendOutbox();
    }
    int code = 0;
    if (options.bot) {
        BotOptions bot_options;
        bot_options.games = options.games;
        bot_options.soak_report = options.soak_report;
        Bot bot(bot_options);
        code = RunBot(bot);
    } else if (options.test_game) {
        // The page's test of the best score: short games written as the player's own, each
        // longer than the last (5, 10, 15, then 20 s), so that a later one beats an early best.
        BotOptions bot_options;
        bot_options.games = 1'000'000'000;
        bot_options.show_best = true;
        Bot bot(bot_options);
        const auto next_length = [&bot] {
            return static_cast<int32_t>(std::min<size_t>(bot.Games().size() + 1, 4) * 5000);
        };
        SetGameLengthMs(next_length());
        SetKeySource([&](unsigned char table[256]) {
            bot.Press(table);
            SetGameLengthMs(next_length());
        });
        code = RunEntry();
        SetKeySource(nullptr);
    } else {
        code = RunEntry();
    }
    StopTrace();
    KeepComforts();
    // A send under way gets a little time; its hunt waits in the outbox otherwise.
    FinishSending(2000);
    // No display: nothing ran, so there is nothing to judge or keep.
    if (code == kExitNoDisplay) return code;
    if (!options.review_file.empty()) {
        code = JudgeReview(code, review_tape);
#ifdef __EMSCRIPTEN__
        // A page has no command line to go back to: it says so where the picture was.
        web::ShowMessage(code == kExitOk ? "The review has ended."
                                         : "This hunt played differently from its recording.");
#endif
    }

    switch (replay::CurrentMode()) {
        case replay::Mode::recording: {
            PrintRunSummary(replay::Frames());
            const replay::Tape tape = replay::RecordedTape(g_score, HashGameState());
            // The recording is sound; where it was to go is what failed.
            if (!replay::SaveTape(options.record_file, tape, error)) {
                Say(error);
                return kExitUsage;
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
    // Whoever sent the signal learns that it ended the run, as a shell reports it.
    if (StopSignal() != 0) return 128 + StopSignal();
    return code;
}
