#include "platform/replay/replay.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace replay {

namespace {

constexpr char kMagic[8] = {'F', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kSumBytes = 32;
constexpr int kEsc = 0x01;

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
uint32_t ZigZag(int64_t delta) {
    return static_cast<uint32_t>(delta < 0 ? (-delta) * 2 - 1 : delta * 2);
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
                                       const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    PutU16(out, kVersion);
    PutU16(out, 0);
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

// Reads the payload's events one by one, refusing anything a recorder could not have written.
class Reader {
public:
    Reader(const unsigned char* p, std::size_t n) : p_(p), n_(n) {}

    bool Read(Tape& tape, std::string& error) {
        int64_t clock = 0;
        uint32_t frames = 0;
        while (pos_ < n_) {
            const std::size_t at = pos_;
            const unsigned char tag = p_[pos_++];
            Event e{static_cast<EventKind>(tag)};
            switch (tag) {
                case 'F':
                    ++frames;
                    break;
                case 'C': {
                    uint32_t z = 0;
                    if (!Varint(z)) return Fail(error, at, "clock change cut short or too long");
                    const int64_t delta = (z & 1) ? -(int64_t{z >> 1}) - 1 : int64_t{z >> 1};
                    clock += delta;
                    if (clock < 0 || clock > std::numeric_limits<int32_t>::max())
                        return Fail(error, at, "clock out of range");
                    e.value = static_cast<uint32_t>(clock);
                    break;
                }
                case 'K': {
                    uint32_t count = 0;
                    if (!Varint(count) || count > 256)
                        return Fail(error, at, "bad number of key changes");
                    if (n_ - pos_ < std::size_t{count} * 2)
                        return Fail(error, at, "key changes cut short");
                    e.value = count;
                    e.first_change = static_cast<uint32_t>(tape.changes.size());
                    for (uint32_t i = 0; i < count; ++i) {
                        tape.changes.push_back({p_[pos_], p_[pos_ + 1]});
                        pos_ += 2;
                    }
                    break;
                }
                case 'R':
                    if (n_ - pos_ < 4) return Fail(error, at, "random value cut short");
                    e.value = static_cast<uint32_t>(GetLe(p_ + pos_, 4));
                    pos_ += 4;
                    break;
                default:
                    return Fail(error, at, "unknown event");
            }
            tape.events.push_back(e);
        }
        if (frames != tape.frames) {
            error = "the header says " + std::to_string(tape.frames) + " frames, the events hold " +
                    std::to_string(frames);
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
};

// ---- The run's state -------------------------------------------------------------------------

struct Recorder {
    std::vector<unsigned char> payload;
    uint32_t frames = 0;
    int64_t clock = 0;
    Table keys{};
};

struct Player {
    Tape tape;
    std::size_t next = 0;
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
};

State& St() {
    static State state;
    return state;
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
const Event* Take(EventKind wanted) {
    Player& pl = St().play;
    if (pl.ending != Ending::running) return nullptr;
    if (pl.next < pl.tape.events.size() && pl.tape.events[pl.next].kind == wanted)
        return &pl.tape.events[pl.next++];
    pl.ending = Ending::diverged;
    pl.report =
        "at frame " + std::to_string(pl.frames) + " the game asked for " + KindName(wanted) +
        " but the recording holds " +
        (pl.next < pl.tape.events.size() ? KindName(pl.tape.events[pl.next].kind) : "nothing more");
    return nullptr;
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
    if (GetLe(data + 10, 2) != 0) {
        error = "reserved header field is not zero";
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
    if (!Reader(data + kHeaderBytes, static_cast<std::size_t>(payload)).Read(tape, error)) {
        error = "the recording is damaged: " + error;
        return false;
    }
    return true;
}

std::vector<unsigned char> EncodeTape(const Tape& tape) {
    std::vector<unsigned char> payload;
    int64_t clock = 0;
    for (const Event& e : tape.events) {
        payload.push_back(static_cast<unsigned char>(e.kind));
        switch (e.kind) {
            case EventKind::frame:
                break;
            case EventKind::clock:
                PutVarint(payload, ZigZag(int64_t{e.value} - clock));
                clock = e.value;
                break;
            case EventKind::keys:
                PutVarint(payload, e.value);
                for (uint32_t i = 0; i < e.value; ++i) {
                    const KeyChange& c = tape.changes[e.first_change + i];
                    payload.push_back(c.code);
                    payload.push_back(c.value);
                }
                break;
            case EventKind::random:
                PutU32(payload, e.value);
                break;
        }
    }
    return WrapPayload(tape.frames, tape.score, tape.state_hash, payload);
}

// ---- Modes ---------------------------------------------------------------------------------

Mode CurrentMode() {
    return St().mode;
}

void StartRecording() {
    St().rec = Recorder{};
    St().mode = Mode::recording;
}

Tape RecordedTape(int32_t score, uint64_t state_hash) {
    const Recorder& r = St().rec;
    // The recorder writes the payload directly; reading the wrapped file back gives the tape
    // and proves the file readable before anyone relies on it.
    const std::vector<unsigned char> file = WrapPayload(r.frames, score, state_hash, r.payload);
    Tape tape;
    std::string error;
    if (!ParseTape(file.data(), file.size(), tape, error))
        std::fprintf(stderr, "frostmere: the recorder wrote a bad recording: %s\n", error.c_str());
    return tape;
}

bool SaveTape(const std::string& path, const Tape& tape, std::string& error) {
    const std::vector<unsigned char> bytes = EncodeTape(tape);
    // Written beside the target and renamed over it: a failed write leaves no half file.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            error = "cannot write " + path;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool LoadTape(const std::string& path, Tape& tape, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    if (size > kMaxFileBytes) {
        error = path + ": too large for a recording (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in || in.peek() != std::char_traits<char>::eof()) {
        error = "cannot read " + path;
        return false;
    }
    if (!ParseTape(bytes.data(), bytes.size(), tape, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void StartPlaying(Tape tape) {
    St().play = Player{};
    St().play.tape = std::move(tape);
    St().mode = Mode::playing;
}

Ending PlaybackEnding() {
    const Player& pl = St().play;
    // A run that ends by its own Esc stops asking right after the tape's last event.
    if (pl.ending == Ending::running && St().mode == Mode::playing &&
        pl.next == pl.tape.events.size())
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

// ---- Hooks ---------------------------------------------------------------------------------

int Pump(int closed) {
    State& s = St();
    if (s.mode == Mode::recording) {
        if (closed == 0) {
            s.rec.payload.push_back('F');
            ++s.rec.frames;
        }
        return closed;
    }
    if (s.mode != Mode::playing) return closed;
    Player& pl = s.play;
    if (pl.ending != Ending::running) return 1;
    if (pl.next == pl.tape.events.size()) {
        pl.ending = Ending::finished;
        return 1;
    }
    if (closed != 0 || pl.quit_asked) {
        pl.ending = Ending::stopped;
        return 1;
    }
    if (!Take(EventKind::frame)) return 1;
    ++pl.frames;
    return 0;
}

int32_t Clock(int32_t live) {
    State& s = St();
    if (s.mode == Mode::recording) {
        s.rec.payload.push_back('C');
        PutVarint(s.rec.payload, ZigZag(int64_t{live} - s.rec.clock));
        s.rec.clock = live;
        return live;
    }
    if (s.mode != Mode::playing) return live;
    if (const Event* e = Take(EventKind::clock)) s.play.clock = static_cast<int32_t>(e->value);
    return s.play.clock;
}

void Keyboard(unsigned char table[256]) {
    State& s = St();
    if (s.mode == Mode::recording) {
        Table& last = s.rec.keys;
        std::vector<KeyChange> changes;
        // Raw bytes: the game tests for exactly 1, so nothing is normalised on the way.
        for (int k = 0; k < 256; ++k)
            if (table[k] != last[static_cast<std::size_t>(k)])
                changes.push_back({static_cast<uint8_t>(k), table[k]});
        s.rec.payload.push_back('K');
        PutVarint(s.rec.payload, static_cast<uint32_t>(changes.size()));
        for (const KeyChange& c : changes) {
            s.rec.payload.push_back(c.code);
            s.rec.payload.push_back(c.value);
            last[c.code] = c.value;
        }
        return;
    }
    if (s.mode != Mode::playing) return;
    Player& pl = s.play;
    if (table[kEsc]) pl.quit_asked = true;
    if (const Event* e = Take(EventKind::keys))
        for (uint32_t i = 0; i < e->value; ++i) {
            const KeyChange& c = pl.tape.changes[e->first_change + i];
            pl.keys[c.code] = c.value;
        }
    std::memcpy(table, pl.keys.data(), pl.keys.size());
}

uint32_t Random(uint32_t (*live)()) {
    State& s = St();
    if (s.mode == Mode::playing) {
        const Event* e = Take(EventKind::random);
        return e ? e->value : 0;
    }
    const uint32_t v = live();
    if (s.mode == Mode::recording) {
        s.rec.payload.push_back('R');
        PutU32(s.rec.payload, v);
    }
    return v;
}

}  // namespace replay
