// SPDX-License-Identifier: MIT
// frostmere-verify: reads one hunt on standard input, plays it again and prints one JSON object.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/calendar.h"
#include "board/verify/hunt.h"
#include "build_settings.h"
#include "game/rules.h"

namespace {

constexpr std::size_t kMaxHuntBytes = 1u << 20;

void PrintHelp() {
    std::printf(
        "Usage: frostmere-verify [--today YYYY-MM-DD] < HUNT\n"
        "Plays a recorded hunt again and prints one JSON object: ok, reason and detail when\n"
        "not, score, catches, frames, state, rules (the rules version the recording names),\n"
        "random_values and day (when the hunt is the daily hunt of a day near today).\n"
        "  --today DAY   take the days around DAY rather than around today (UTC)\n"
        "  --checked     compare the state with every check the recording holds (a refused\n"
        "                hunt is played again so anyway, to name where it went astray)\n"
        "  --help, --version\n"
        "Exit status: 0 accepted, 1 refused, 2 bad command line.\n");
}

// Standard input whole, at most `limit` bytes; more is `too_large`.
std::vector<unsigned char> ReadInput(std::size_t limit, bool& too_large) {
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    too_large = false;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > limit) {
            too_large = true;
            break;
        }
    }
    return bytes;
}

nlohmann::json ToJson(const verify::Verdict& v) {
    nlohmann::json out;
    out["ok"] = v.ok;
    if (!v.ok) {
        out["reason"] = v.reason;
        out["detail"] = v.detail;
    }
    out["score"] = v.score;
    out["catches"] = {{"chicken", v.catches[0]},
                      {"rabbit", v.catches[1]},
                      {"mouse", v.catches[2]},
                      {"deer", v.catches[3]}};
    out["frames"] = v.frames;
    if (v.rules != 0) out["rules"] = v.rules;
    char state[17];
    std::snprintf(state, sizeof state, "%016" PRIx64, v.state);
    out["state"] = state;
    out["random_values"] = v.random_values;
    if (v.ok) out["played"] = v.played;
    if (v.day) out["day"] = calendar::FormatDay(*v.day);
    return out;
}

// The game's state is the process's: a refused hunt is played again with every check by a fresh
// verifier, which takes the hunt from a pipe made large enough to hold it (a child of the board
// may not write files). Returns only if that cannot be done; the verdict of the playback without
// checks then stands.
void PlayAgainChecked(const std::vector<unsigned char>& file, int64_t today) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const bool fits =
        file.size() <= 65536 ||
        fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(file.size())) >= static_cast<int>(file.size());
    std::size_t done = 0;
    while (fits && done < file.size()) {
        const ssize_t n = write(fds[1], file.data() + done, file.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fds[1]);
    if (done != file.size() || dup2(fds[0], STDIN_FILENO) < 0) {
        close(fds[0]);
        return;
    }
    close(fds[0]);
    std::string name = "frostmere-verify", checked = "--checked", at = "--today",
                day = calendar::FormatDay(today);
    char* args[] = {name.data(), checked.data(), at.data(), day.data(), nullptr};
    std::fflush(nullptr);
    execv("/proc/self/exe", args);
}

}  // namespace

int main(int argc, char** argv) {
    static const option options[] = {{"today", required_argument, nullptr, 't'},
                                     {"checked", no_argument, nullptr, 'c'},
                                     {"help", no_argument, nullptr, 'h'},
                                     {"version", no_argument, nullptr, 'v'},
                                     {nullptr, 0, nullptr, 0}};
    int64_t today = calendar::DayOf(calendar::NowSeconds());
    bool checked = false;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
        switch (c) {
            case 't': {
                const auto day = calendar::ParseDay(optarg);
                if (!day) {
                    std::fprintf(stderr, "frostmere-verify: --today takes YYYY-MM-DD\n");
                    return 2;
                }
                today = *day;
                break;
            }
            case 'c':
                checked = true;
                break;
            case 'h':
                PrintHelp();
                return 0;
            case 'v':
                std::printf("frostmere-verify %s (rules version %u)\n", FROSTMERE_VERSION,
                            kRulesVersion);
                return 0;
            default:
                std::fprintf(stderr, "frostmere-verify: unknown switch (see --help)\n");
                return 2;
        }
    }
    if (optind != argc) {
        std::fprintf(stderr, "frostmere-verify: the hunt comes on standard input\n");
        return 2;
    }

    bool too_large = false;
    const std::vector<unsigned char> file = ReadInput(kMaxHuntBytes, too_large);
    verify::Verdict verdict;
    if (too_large) {
        verdict.reason = "damaged";
        verdict.detail = "larger than a hunt can be";
    } else {
        // Whatever the game would print goes to standard error: standard output is the JSON's.
        const int out = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        verdict = verify::VerifyHunt(file, today, checked);
        std::fflush(stdout);
        dup2(out, STDOUT_FILENO);
        close(out);
        if (!verdict.ok && verdict.played_again && !checked) PlayAgainChecked(file, today);
    }
    std::printf("%s\n", ToJson(verdict).dump().c_str());
    std::fflush(stdout);
    return verdict.ok ? 0 : 1;
}
