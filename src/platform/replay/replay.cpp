// SPDX-License-Identifier: MIT
#include "platform/replay/replay.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/files/files.h"
#include "platform/keys.h"

namespace replay {

namespace {

constexpr char kMagic[8] = {'F', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kSumBytes = 32;

using Table = std::array<unsigned char, 256>;

// ---- Bytes ---------------------------------------------------------------------------------

void PutU16(std::vector<unsigned char>& out, uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU64(std::vector<unsigned char>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutVarint(std::vector<unsigned char>& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
}
// The change between two clocks modulo 2^32, so that the kit's clock may wrap under the recorder.
uint32_t ClockChange(int32_t from, int32_t to) {
    const auto delta =
        static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    return (static_cast<uint32_t>(delta) << 1) ^ static_cast<uint32_t>(delta >> 31);
}

uint64_t GetLe(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

void Checksum(const unsigned char* data, std::size_t size, unsigned char out[kSumBytes]) {
    crypto_generichash(out, kSumBytes, data, size, nullptr, 0);
}

// Header, payload and checksum: the whole file.
std::vector<unsigned char> WrapPayload(uint32_t frames, int32_t score, uint64_t state_hash,
                                       bool begins_at_game,
                                       const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    PutU16(out, kVersion);
    PutU16(out, begins_at_game ? kBeginsAtGame : 0);
    PutU32(out, frames);
    PutU32(out, static_cast<uint32_t>(score));
    PutU64(out, state_hash);
    PutU32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    unsigned char sum[kSumBytes];
    Checksum(out.data(), out.size(), sum);
    out.insert(out.end(), sum, sum + kSumBytes);
    return out;
}

// Walks a payload's events one by one, refusing anything a recorder could not have written.
class Cursor {
public:
    Cursor(const unsigned char* p, std::size_t n) : p_(p), n_(n) {}

    bool AtEnd() const { return pos_ >= n_; }
    std::size_t Position() const { return pos_; }
    EventKind PeekKind() const { return static_cast<EventKind>(p_[pos_]); }

    // The next event; a keyboard event's changes are handed to `change` one by one (when given).
    template <typename OnChange>
    bool Next(Event& e, OnChange&& change, std::string& error) {
        const std::size_t at = pos_;
        const unsigned char tag = p_[pos_++];
        e = Event{static_cast<EventKind>(tag)};
        switch (tag) {
            case 'F':
                return true;
            case 'C': {
                uint32_t z = 0;
                if (!Varint(z)) return Fail(error, at, "clock change cut short or too long");
                const int64_t delta = (z & 1) ? -(int64_t{z >> 1}) - 1 : int64_t{z >> 1};
                // The game adds to its clock freely only below this; nothing runs near it.
                if (clock_ + delta < 0 || clock_ + delta > std::numeric_limits<int32_t>::max())
                    return Fail(error, at, "clock out of range");
                clock_ += delta;
                e.value = static_cast<uint32_t>(clock_);
                return true;
            }
            case 'K': {
                uint32_t count = 0;
                if (!Varint(count) || count > 256)
                    return Fail(error, at, "bad number of key changes");
                if (n_ - pos_ < std::size_t{count} * 2)
                    return Fail(error, at, "key changes cut short");
                e.value = count;
                for (uint32_t i = 0; i < count; ++i, pos_ += 2) change({p_[pos_], p_[pos_ + 1]});
                return true;
            }
            case 'R':
                if (n_ - pos_ < 4) return Fail(error, at, "random value cut short");
                e.value = static_cast<uint32_t>(GetLe(p_ + pos_, 4));
                pos_ += 4;
                return true;
            default:
                return Fail(error, at, "unknown event");
        }
    }

    // The whole payload, counting frames.
    bool Check(uint32_t frames_promised, std::string& error) {
        uint32_t frames = 0;
        Event e;
        while (!AtEnd()) {
            if (!Next(
                    e, [](KeyChange) {}, error))
                return false;
            if (e.kind == EventKind::frame) ++frames;
        }
        if (frames != frames_promised) {
            error = "the header says " + std::to_string(frames_promised) +
                    " frames, the events hold " + std::to_string(frames);
            return false;
        }
        return true;
    }

private:
    // Unsigned LEB128 of at most 32 bits, in its shortest form only.
    bool Varint(uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (pos_ >= n_) return false;
            const unsigned char b = p_[pos_++];
            if (shift == 28 && (b & 0x70) != 0) return false;
            v |= uint32_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) return b != 0 || shift == 0;
        }
        return false;
    }
    static bool Fail(std::string& error, std::size_t at, const char* what) {
        error = std::string(what) + " at payload byte " + std::to_string(at);
        return false;
    }

    const unsigned char* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
    int64_t clock_ = 0;
};

// ---- The run's state -------------------------------------------------------------------------

// The one encoder of events: the --record run's and the kept game's.
struct Recorder {
    std::vector<unsigned char> payload;
    uint32_t frames = 0;
    int32_t clock = 0;
    Table keys{};
    bool begins_at_game = false;

    void Frame() {
        payload.push_back('F');
        ++frames;
    }
    void Clock(int32_t live) {
        payload.push_back('C');
        PutVarint(payload, ClockChange(clock, live));
        clock = live;
    }
    void Keys(const unsigned char table[256]) {
        std::vector<KeyChange> changes;
        // Raw bytes: the game tests for exactly 1, so nothing is normalised on the way.
        for (int k = 0; k < 256; ++k)
            if (table[k] != keys[static_cast<std::size_t>(k)])
                changes.push_back({static_cast<uint8_t>(k), table[k]});
        payload.push_back('K');
        PutVarint(payload, static_cast<uint32_t>(changes.size()));
        for (const KeyChange& c : changes) {
            payload.push_back(c.code);
            payload.push_back(c.value);
            keys[c.code] = c.value;
        }
    }
    void Random(uint32_t v) {
        payload.push_back('R');
        PutU32(payload, v);
    }
    // The file's tape for what was recorded, read back from the wrapped file, which proves it
    // readable before anyone relies on it.
    Tape Seal(int32_t score, uint64_t state_hash) const {
        const std::vector<unsigned char> file =
            WrapPayload(frames, score, state_hash, begins_at_game, payload);
        Tape tape;
        std::string error;
        if (!ParseTape(file.data(), file.size(), tape, error))
            std::fprintf(stderr, "frostmere: the recorder wrote a bad recording: %s\n",
                         error.c_str());
        return tape;
    }
};

// The game in play, kept from its start to its result screen whatever the run's mode.
struct Keeper {
    enum class Phase { none, playing, last_frame, ended };
    Phase phase = Phase::none;
    Recorder rec;
    int32_t score = 0;
    uint64_t state_hash = 0;
    bool last_frame_taken = false;
    Table live_keys{};  // the table the game saw last, to begin the next kept game with

    bool Taking() const { return phase == Phase::playing || phase == Phase::last_frame; }
};

struct Player {
    Tape tape;
    Cursor cursor{nullptr, 0};
    uint32_t frames = 0;
    int32_t clock = 0;
    Table keys{};
    Ending ending = Ending::running;
    bool quit_asked = false;  // the real Esc, while the tape holds its own keys
    std::string report;
};

struct State {
    Mode mode = Mode::off;
    Recorder rec;
    Player play;
    Keeper keep;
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

}  // namespace

// ---- The file ------------------------------------------------------------------------------

bool ParseTape(const unsigned char* data, std::size_t size, Tape& tape, std::string& error) {
    tape = Tape{};
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = "not a Frostmere recording";
        return false;
    }
    if (size < kHeaderBytes + kSumBytes) {
        error = "the recording is cut short (" + std::to_string(size) + " bytes)";
        return false;
    }
    const auto version = static_cast<uint16_t>(GetLe(data + 8, 2));
    if (version != kVersion) {
        error = "recording version " + std::to_string(version) + ", this game reads version " +
                std::to_string(kVersion);
        return false;
    }
    const uint64_t flags = GetLe(data + 10, 2);
    if ((flags & ~uint64_t{kBeginsAtGame}) != 0) {
        error = "unknown header flags";
        return false;
    }
    const uint64_t payload = GetLe(data + 28, 4);
    if (payload != size - kHeaderBytes - kSumBytes) {
        error = "the recording is " +
                std::string(payload > size - kHeaderBytes - kSumBytes ? "cut short" : "too long") +
                ": its header promises " + std::to_string(payload) +
                " bytes of events, the file holds " +
                std::to_string(size - kHeaderBytes - kSumBytes);
        return false;
    }
    unsigned char sum[kSumBytes];
    Checksum(data, size - kSumBytes, sum);
    if (sodium_memcmp(sum, data + size - kSumBytes, kSumBytes) != 0) {
        error = "the recording is damaged (checksum mismatch)";
        return false;
    }
    tape.frames = static_cast<uint32_t>(GetLe(data + 12, 4));
    tape.score = static_cast<int32_t>(static_cast<uint32_t>(GetLe(data + 16, 4)));
    tape.state_hash = GetLe(data + 20, 8);
    tape.begins_at_game = (flags & kBeginsAtGame) != 0;
    if (!Cursor(data + kHeaderBytes, static_cast<std::size_t>(payload)).Check(tape.frames, error)) {
        error = "the recording is damaged: " + error;
        return false;
    }
    tape.payload.assign(data + kHeaderBytes, data + kHeaderBytes + payload);
    return true;
}

std::vector<unsigned char> EncodeTape(const Tape& tape) {
    return WrapPayload(tape.frames, tape.score, tape.state_hash, tape.begins_at_game, tape.payload);
}

Tape TapeFromEvents(const TapeEvents& in) {
    Tape tape;
    std::vector<unsigned char>& payload = tape.payload;
    int32_t clock = 0;
    for (const Event& e : in.events) {
        payload.push_back(static_cast<unsigned char>(e.kind));
        switch (e.kind) {
            case EventKind::frame:
                break;
            case EventKind::clock:
                PutVarint(payload, ClockChange(clock, static_cast<int32_t>(e.value)));
                clock = static_cast<int32_t>(e.value);
                break;
            case EventKind::keys:
                PutVarint(payload, e.value);
                for (uint32_t i = 0; i < e.value; ++i) {
                    const KeyChange& c = in.changes[e.first_change + i];
                    payload.push_back(c.code);
                    payload.push_back(c.value);
                }
                break;
            case EventKind::random:
                PutU32(payload, e.value);
                break;
        }
    }
    return tape;
}

TapeEvents DecodeEvents(const Tape& tape) {
    TapeEvents out;
    Cursor cursor(tape.payload.data(), tape.payload.size());
    std::string error;
    Event e;
    while (!cursor.AtEnd()) {
        const auto first = static_cast<uint32_t>(out.changes.size());
        if (!cursor.Next(
                e, [&out](KeyChange c) { out.changes.push_back(c); }, error))
            break;
        if (e.kind == EventKind::keys) e.first_change = first;
        out.events.push_back(e);
    }
    return out;
}

// ---- Modes ---------------------------------------------------------------------------------

Mode CurrentMode() {
    return St().mode;
}

void StartRecording(bool begins_at_game) {
    St().rec = Recorder{};
    St().rec.begins_at_game = begins_at_game;
    St().mode = Mode::recording;
}

Tape RecordedTape(int32_t score, uint64_t state_hash) {
    return St().rec.Seal(score, state_hash);
}

void KeepGameFromHere() {
    Keeper& k = St().keep;
    k.phase = Keeper::Phase::playing;
    k.last_frame_taken = false;
    k.rec = Recorder{};
    k.rec.begins_at_game = true;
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
    tape = k.rec.Seal(k.score, k.state_hash);
    return true;
}

bool SaveTape(const std::string& path, const Tape& tape, std::string& error) {
    const std::vector<unsigned char> bytes = EncodeTape(tape);
    const files::WriteResult written = files::WriteWholeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written.ok) {
        error = written.message;
        return false;
    }
    if (!written.message.empty()) std::fprintf(stderr, "frostmere: %s\n", written.message.c_str());
    return true;
}

bool LoadTape(const std::string& path, Tape& tape, std::string& error) {
    files::ReadResult file = files::ReadBounded(path, kMaxFileBytes);
    if (!file.ok) {
        error = file.error == EFBIG ? path + ": too large for a recording" : file.message;
        return false;
    }
    if (!ParseTape(file.bytes.data(), file.bytes.size(), tape, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void StartPlaying(Tape tape) {
    Player& pl = St().play;
    pl = Player{};
    pl.tape = std::move(tape);
    pl.cursor = Cursor(pl.tape.payload.data(), pl.tape.payload.size());
    St().mode = Mode::playing;
}

Ending PlaybackEnding() {
    const Player& pl = St().play;
    // A run that ends by its own Esc stops asking right after the tape's last event.
    if (pl.ending == Ending::running && St().mode == Mode::playing && pl.cursor.AtEnd())
        return Ending::finished;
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
    return s.mode == Mode::recording ? s.rec.frames : s.mode == Mode::playing ? s.play.frames : 0;
}

void Stop() {
    St() = State{};
}

std::shared_ptr<Seam> SwapSeam(std::shared_ptr<Seam> next) {
    if (!next) next = std::make_shared<Seam>();
    return std::exchange(Current(), std::move(next));
}

// ---- Hooks ---------------------------------------------------------------------------------

namespace {
// The kept game takes a frame only when the run goes on with it.
void KeepFrame(Keeper& k) {
    if (k.phase == Keeper::Phase::last_frame) {
        // The result screen's first frame is in: the kept game ends there.
        if (k.last_frame_taken) {
            k.phase = Keeper::Phase::ended;
            return;
        }
        k.last_frame_taken = true;
    }
    if (k.Taking()) k.rec.Frame();
}
}  // namespace

int Pump(int closed) {
    State& s = St();
    if (s.mode != Mode::playing) {
        if (closed == 0) {
            if (s.mode == Mode::recording) s.rec.Frame();
            KeepFrame(s.keep);
        }
        return closed;
    }
    Player& pl = s.play;
    if (pl.ending != Ending::running) return 1;
    if (pl.cursor.AtEnd()) {
        pl.ending = Ending::finished;
        return 1;
    }
    if (closed != 0 || pl.quit_asked) {
        pl.ending = Ending::stopped;
        return 1;
    }
    Event e;
    if (!Take(EventKind::frame, e)) return 1;
    ++pl.frames;
    KeepFrame(s.keep);
    return 0;
}

int32_t Clock(int32_t live) {
    State& s = St();
    int32_t now = live;
    if (s.mode == Mode::recording) s.rec.Clock(live);
    if (s.mode == Mode::playing) {
        if (Event e; Take(EventKind::clock, e)) s.play.clock = static_cast<int32_t>(e.value);
        now = s.play.clock;
    }
    if (s.keep.Taking()) s.keep.rec.Clock(now);
    return now;
}

void Keyboard(unsigned char table[256]) {
    State& s = St();
    if (s.mode == Mode::recording) s.rec.Keys(table);
    if (s.mode == Mode::playing) {
        Player& pl = s.play;
        if (table[key::escape]) pl.quit_asked = true;
        Event e;
        Take(EventKind::keys, e);  // the changes land in pl.keys
        std::memcpy(table, pl.keys.data(), pl.keys.size());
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
        if (s.mode == Mode::recording) s.rec.Random(v);
    }
    if (s.keep.Taking()) s.keep.rec.Random(v);
    return v;
}

}  // namespace replay
