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
#include "game/daily.h"

namespace hunts {

std::string Run(const std::string& command, const Bytes& input, int* status) {
    char path[] = "/tmp/frostmere-hunt-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("no temporary file");
    if (!input.empty() &&
        write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("temporary file not written");
    close(fd);
    const std::string line = command + " < " + path;
    std::FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    const int code = pclose(pipe);
    unlink(path);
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
    for (const replay::Event& e : events.events)
        if (e.kind == replay::EventKind::frame) ++tape.frames;
    tape.score = outcome.score;
    tape.state_hash = outcome.state;
    return replay::EncodeTape(tape);
}

Outcome OutcomeOf(const Bytes& file) {
    replay::Tape tape;
    std::string error;
    replay::ParseTape(file.data(), file.size(), tape, error);
    return {tape.score, tape.state_hash};
}

const Bytes& BotGame() {
    static const Bytes game = [] {
        const std::string path = "bot-game.rec";
        int status = 0;
        Run(std::string(FROSTMERE_GAME) + " --headless --bot --games 1 --record " + path +
                " >/dev/null",
            {}, &status);
        std::ifstream in(path, std::ios::binary);
        Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (status != 0 || bytes.empty()) throw std::runtime_error("the bot recorded nothing");
        return bytes;
    }();
    return game;
}

Bytes WithRandom(uint32_t value) {
    replay::TapeEvents events = Events(BotGame());
    for (replay::Event& e : events.events)
        if (e.kind == replay::EventKind::random) e.value = value;
    // The playback says what the game came to; a hunt's outcome is that.
    const Bytes unstamped = File(events, OutcomeOf(BotGame()));
    const auto answer = nlohmann::json::parse(Verify(unstamped));
    const Outcome played{answer.at("score").get<int32_t>(),
                         std::stoull(answer.at("state").get<std::string>(), nullptr, 16)};
    return File(events, played);
}

Bytes DailyHunt(const std::string& day) {
    static std::map<std::string, Bytes> made;
    auto it = made.find(day);
    if (it == made.end()) it = made.emplace(day, WithRandom(DailyRandom(day))).first;
    return it->second;
}

std::string Today() {
    return DaysFromToday(0);
}

std::string DaysFromToday(int days) {
    return calendar::FormatDay(calendar::DayOf(calendar::NowSeconds()) + days);
}

std::string Verify(const Bytes& file, const std::string& today) {
    return Run(std::string(FROSTMERE_VERIFY) + (today.empty() ? "" : " --today " + today), file);
}

}  // namespace hunts
