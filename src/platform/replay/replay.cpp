// SPDX-License-Identifier: MIT
#include "platform/replay/replay.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace replay {

namespace {

using Table = std::array<unsigned char, 256>;

// The game kept from its start to its result screen whatever the run's mode.
struct Keeper {
    enum class Phase { none, playing, last_frame, ended };
    Phase phase = Phase::none;
    TapeWriter rec;
    int32_t score = 0;
    uint64_t state_hash = 0;
    bool last_frame_taken = false;
    Table live_keys{};  // the table the game saw last, to begin the next kept game with

    bool Taking() const { return phase == Phase::playing || phase == Phase::last_frame; }
};

struct Player {
    Tape tape;
    Cursor cursor;
    uint32_t frames = 0;
    int32_t clock = 0;  // version 1: the last clock event taken
    Table keys{};
    Ending ending = Ending::running;
    std::string report;
};

struct State {
    Mode mode = Mode::off;
    TapeWriter rec;
    bool record_while_playing = false;
    Player play;
    Keeper keep;
    // The clock of the frame in progress: read as the frame begins, or at the first NowMs
    // before the first frame.
    bool clock_known = false;
    int32_t frame_clock = 0;

    bool Recording() const {
        return mode == Mode::recording || (mode == Mode::playing && record_while_playing);
    }
};

}  // namespace

struct Seam {
    State state;
};

namespace {

std::shared_ptr<Seam>& Current() {
    static std::shared_ptr<Seam> seam = std::make_shared<Seam>();
    return seam;
}

State& St() {
    return Current()->state;
}

struct Game {
    uint32_t rules = 0;
    uint64_t (*state_hash)() = nullptr;
    bool checks = true;
    bool keeping = true;
};
Game& TheGame() {
    static Game game;
    return game;
}

const char* KindName(EventKind k) {
    switch (k) {
        case EventKind::frame:
            return "a frame";
        case EventKind::clock:
            return "the clock";
        case EventKind::keys:
            return "the keyboard";
        case EventKind::random:
            return "a random value";
        case EventKind::check:
            return "a state check";
    }
    return "?";
}

// The next event if it is of the kind the run asks for; otherwise playback has diverged.
bool Take(EventKind wanted, Event& e) {
    Player& pl = St().play;
    if (pl.ending != Ending::running) return false;
    if (!pl.cursor.AtEnd() && pl.cursor.PeekKind() == wanted) {
        std::string error;  // the tape was checked whole when it was loaded
        if (pl.cursor.Next(
                e, [&pl](KeyChange c) { pl.keys[c.code] = c.value; }, error))
            return true;
    }
    pl.ending = Ending::diverged;
    pl.report = "at frame " + std::to_string(pl.frames) + " the game asked for " +
                KindName(wanted) + " but the recording holds " +
                (pl.cursor.AtEnd() ? "nothing more" : KindName(pl.cursor.PeekKind()));
    return false;
}

// Version 1: the clock of the frame ahead, which is its first clock event, if it reads one.
std::optional<int32_t> ClockAhead(Cursor ahead) {
    std::string error;
    Event e;
    while (!ahead.AtEnd() && ahead.PeekKind() != EventKind::frame) {
        if (!ahead.Next(
                e, [](KeyChange) {}, error))
            return std::nullopt;
        if (e.kind == EventKind::clock) return static_cast<int32_t>(e.value);
    }
    return std::nullopt;
}

// The frame's clock is known from here; recorders waiting for their start's clock take it.
void KnowClock(int32_t clock) {
    State& s = St();
    s.clock_known = true;
    s.frame_clock = clock;
    if (s.Recording()) s.rec.StartClock(clock);
    if (s.keep.Taking()) s.keep.rec.StartClock(clock);
}

// The kept game takes a frame only when the run goes on with it.
void KeepFrame(Keeper& k, int32_t clock) {
    if (k.phase == Keeper::Phase::last_frame) {
        // The result screen's first frame is in: the kept game ends there.
        if (k.last_frame_taken) {
            k.phase = Keeper::Phase::ended;
            return;
        }
        k.last_frame_taken = true;
    }
    if (k.Taking()) k.rec.Frame(clock, TheGame().state_hash);
}

// The state check the tape holds here, if any; false once the game's state differs from it.
bool CheckState(Player& pl) {
    if (pl.cursor.AtEnd() || pl.cursor.PeekKind() != EventKind::check) return true;
    Event e;
    if (!Take(EventKind::check, e)) return false;
    uint64_t (*hash)() = TheGame().state_hash;
    if (!hash || !TheGame().checks) return true;
    if (const uint64_t now = hash(); now != e.hash) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "at frame %u the game's state differs from the recording's (state "
                      "%016" PRIx64 ", recorded %016" PRIx64 ")",
                      pl.frames, now, e.hash);
        pl.ending = Ending::diverged;
        pl.report = line;
        return false;
    }
    return true;
}

// A playback's frame and its clock.
bool PlayFrame(Player& pl, int32_t& clock) {
    Event e;
    if (pl.tape.version >= 2) {
        if (!Take(EventKind::frame, e)) return false;
        clock = static_cast<int32_t>(e.value);
        return true;
    }
    if (!Take(EventKind::frame, e)) return false;
    clock = ClockAhead(pl.cursor).value_or(St().frame_clock);
    return true;
}

}  // namespace

void SetGame(uint32_t rules_version, uint64_t (*state_hash)()) {
    Game& g = TheGame();
    g.rules = rules_version;
    g.state_hash = state_hash;
}

void SetStateChecks(bool on) {
    TheGame().checks = on;
}

void SetGameKeeping(bool on) {
    TheGame().keeping = on;
}

uint32_t RulesVersion() {
    return TheGame().rules;
}

// ---- Modes ---------------------------------------------------------------------------------

Mode CurrentMode() {
    return St().mode;
}

void StartRecording(bool begins_at_game) {
    State& s = St();
    s.rec = TapeWriter(begins_at_game);
    s.mode = Mode::recording;
    if (s.clock_known) s.rec.StartClock(s.frame_clock);
}

Tape RecordedTape(int32_t score, uint64_t state_hash) {
    return St().rec.Seal(TheGame().rules, score, state_hash);
}

void KeepGameFromHere() {
    if (!TheGame().keeping) return;
    State& s = St();
    Keeper& k = s.keep;
    k.phase = Keeper::Phase::playing;
    k.last_frame_taken = false;
    k.rec = TapeWriter(true);
    if (s.clock_known) k.rec.StartClock(s.frame_clock);
    // What a run that begins with this game reads first: the keyboard at start-up.
    k.rec.Keys(k.live_keys.data());
}

void EndKeptGame(int32_t score, uint64_t state_hash) {
    Keeper& k = St().keep;
    if (k.phase != Keeper::Phase::playing) return;
    k.phase = Keeper::Phase::last_frame;
    k.score = score;
    k.state_hash = state_hash;
}

bool KeptGame(Tape& tape) {
    const Keeper& k = St().keep;
    if (k.phase != Keeper::Phase::last_frame && k.phase != Keeper::Phase::ended) return false;
    tape = k.rec.Seal(TheGame().rules, k.score, k.state_hash);
    return true;
}

void StartPlaying(Tape tape, bool record_too) {
    State& s = St();
    Player& pl = s.play;
    pl = Player{};
    pl.tape = std::move(tape);
    pl.cursor = Cursor(pl.tape.payload.data(), pl.tape.payload.size(), pl.tape.version);
    s.mode = Mode::playing;
    s.record_while_playing = record_too;
    if (record_too) s.rec = TapeWriter(pl.tape.begins_at_game);
    s.clock_known = false;
    if (pl.tape.version >= 2) {
        // Every version 2 tape begins with its start's clock.
        if (Event e; Take(EventKind::clock, e)) KnowClock(static_cast<int32_t>(e.value));
    } else if (const std::optional<int32_t> first = ClockAhead(pl.cursor)) {
        KnowClock(*first);
    }
}

Ending PlaybackEnding() {
    const Player& pl = St().play;
    // A run that ends by its own Esc stops asking right after the tape's last event (a check
    // left after it is the tape's cut, not the run's).
    if (pl.ending == Ending::running && St().mode == Mode::playing) {
        Cursor rest = pl.cursor;
        std::string error;
        Event e;
        if (!rest.AtEnd() && rest.PeekKind() == EventKind::check)
            rest.Next(
                e, [](KeyChange) {}, error);
        if (rest.AtEnd()) return Ending::finished;
    }
    return pl.ending;
}
std::string DivergenceReport() {
    return St().play.report;
}
const Tape& PlayingTape() {
    return St().play.tape;
}

uint32_t Frames() {
    const State& s = St();
    return s.mode == Mode::recording ? s.rec.Frames() : s.mode == Mode::playing ? s.play.frames : 0;
}

void Stop() {
    St() = State{};
}

std::shared_ptr<Seam> SwapSeam(std::shared_ptr<Seam> next) {
    if (!next) next = std::make_shared<Seam>();
    return std::exchange(Current(), std::move(next));
}

// ---- Hooks ---------------------------------------------------------------------------------

int Pump(int closed, int32_t (*live)()) {
    State& s = St();
    int32_t clock = 0;
    if (s.mode != Mode::playing) {
        if (closed != 0) return closed;
        clock = live ? live() : s.frame_clock;
    } else {
        Player& pl = s.play;
        if (pl.ending != Ending::running) return 1;
        // A check is due whatever comes after it: a tape cut after a check ends with it.
        if (closed == 0 && !CheckState(pl)) return 1;
        if (pl.cursor.AtEnd()) {
            pl.ending = Ending::finished;
            return 1;
        }
        // The window closed, or the watcher held Esc (the kit counts the live keys, never the
        // tape's: a recording's own Esc quits nothing when it is played back).
        if (closed != 0) {
            pl.ending = Ending::stopped;
            return 1;
        }
        if (!PlayFrame(pl, clock)) return 1;
        ++pl.frames;
    }
    if (s.Recording()) s.rec.Frame(clock, TheGame().state_hash);
    KeepFrame(s.keep, clock);
    KnowClock(clock);
    return 0;
}

int32_t Clock(int32_t (*live)()) {
    State& s = St();
    if (s.mode == Mode::playing && s.play.tape.version < 2) {
        // Version 1 holds every read; the frame's clock stays what the frame's first read said.
        if (Event e; Take(EventKind::clock, e)) s.play.clock = static_cast<int32_t>(e.value);
        if (!s.clock_known) KnowClock(s.play.clock);
        return s.play.clock;
    }
    if (!s.clock_known) KnowClock(s.mode == Mode::playing ? 0 : live());
    return s.frame_clock;
}

void Keyboard(unsigned char table[256]) {
    State& s = St();
    if (s.mode == Mode::recording) s.rec.Keys(table);
    if (s.mode == Mode::playing) {
        Player& pl = s.play;
        Event e;
        Take(EventKind::keys, e);  // the changes land in pl.keys
        std::memcpy(table, pl.keys.data(), pl.keys.size());
        if (s.record_while_playing) s.rec.Keys(table);
    }
    if (s.keep.Taking()) s.keep.rec.Keys(table);
    std::memcpy(s.keep.live_keys.data(), table, s.keep.live_keys.size());
}

uint32_t Random(uint32_t (*live)()) {
    State& s = St();
    uint32_t v = 0;
    if (s.mode == Mode::playing) {
        Event e;
        v = Take(EventKind::random, e) ? e.value : 0;
    } else {
        v = live();
    }
    if (s.Recording()) s.rec.Random(v);
    if (s.keep.Taking()) s.keep.rec.Random(v);
    return v;
}

}  // namespace replay
