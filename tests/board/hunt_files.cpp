// SPDX-License-Identifier: MIT
#include "board/hunt_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "board/calendar.h"

namespace hunts {

// Runs the game and the verifier as shell commands and turns recordings into events and back.
// Run() passes input through a temporary file and captures standard output; PlayedByBot() and
// Verify() build on it. BotGame() and DailyGame() keep what was recorded in statics, so the
// references they return stay valid to the program's end. File() joins events with a chosen
// Outcome, which lets a test alter the claim and leave the play alone.
std::string Run(const std::string& command, const Bytes& input, int* status) {
    char path[] = "/tmp/frostmere-hunt-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("no temporary file");
    if (!input.empty() &&
        write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("temporary file not written");
    // The shell opens the file anew by name, so the command reads from its beginning wherever this
    // descriptor stood.
    close(fd);
    const std::string line = command + " < " + path;
    std::FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    const int code = pclose(pipe);
    unlink(path);
    // A death by signal is given as shells give it, 128 plus the signal's number: SIGKILL, 9,
    // becomes 137.
    if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : 128 + WTERMSIG(code);
    return out;
}

replay::TapeEvents Events(const Bytes& file) {
    replay::Tape tape;
    std::string error;
    if (!replay::ParseTape(file.data(), file.size(), tape, error))
        throw std::runtime_error("not a recording: " + error);
    return replay::DecodeEvents(tape);
}

Bytes File(const replay::TapeEvents& events, Outcome outcome) {
    replay::Tape tape = replay::TapeFromEvents(events);
    // Frames are counted from the events, so dropping a frame event lowers the header's count as
    // well.
    for (const replay::Event& e : events.events)
        if (e.kind == replay::EventKind::frame) ++tape.frames;
    tape.score = outcome.score;
    tape.state_hash = outcome.state;
    tape.begins_at_game = outcome.begins_at_game;
    tape.rules = outcome.rules;
    return replay::EncodeTape(tape);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Outcome OutcomeOf(const Bytes& file) {
    replay::Tape tape;
    std::string error;
    replay::ParseTape(file.data(), file.size(), tape, error);
    return {tape.score, tape.state_hash, tape.begins_at_game, tape.rules};
}

namespace {

// The bot's one game with these switches: the recording and what the game printed.
Recorded PlayedByBot(const std::string& switches, const std::string& path) {
    int status = 0;
    const std::string printed =
        Run(std::string(FROSTMERE_GAME) + " --headless --bot --games 1 --record " + path + " " +
                switches + " 2>/dev/null",
            {}, &status);
    Recorded r{ReadFile(path)};
    // ReadFile() gives no bytes for a file that is missing, so this also catches a game that exits
    // with 0 but records nothing.
    if (status != 0 || r.file.empty()) throw std::runtime_error("the bot recorded nothing");
    // "game 1: score N, ..."
    const auto at = printed.find("game 1: score ");
    if (at == std::string::npos) throw std::runtime_error("the bot printed no score: " + printed);
    // The prefix is 14 characters long, and stoi stops at the comma after the number.
    r.printed_score = std::stoi(printed.substr(at + 14));
    return r;
}

}  // namespace

const Bytes& BotGame() {
    static const Recorded game = PlayedByBot("", "bot-game.rec");
    return game.file;
}

const Recorded& DailyGame(const std::string& day) {
    // A map's entries do not move when others are added, so a reference to one day's game outlives
    // the making of another.
    static std::map<std::string, Recorded> made;
    auto it = made.find(day);
    if (it == made.end())
        it = made.emplace(day, PlayedByBot("--daily " + day, "daily-" + day + ".rec")).first;
    return it->second;
}

std::string Today() {
    return DaysFromToday(0);
}

std::string DaysFromToday(int days) {
    // Days are plain numbers here, so an offset crosses the ends of months and years by itself.
    return calendar::FormatDay(calendar::DayOf(calendar::NowSeconds()) + days);
}

std::string Verify(const Bytes& file, const std::string& today) {
    return Run(std::string(FROSTMERE_VERIFY) + (today.empty() ? "" : " --today " + today), file);
}

}  // namespace hunts
