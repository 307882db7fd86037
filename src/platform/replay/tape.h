// SPDX-License-Identifier: MIT
// The recording file: its bytes, its events, and the one encoder that writes them.
//
// The file: "FMREPLAY", version (u16), flags (u16), [version 2: the rules version (u32)],
// frames (u32), the recorded score (i32) and state hash (u64), the payload size (u32), the
// payload, then a 32-byte BLAKE2b checksum of everything before it. All integers little-endian.
// Payload events, each one tag byte:
//   'F'                       a frame (PumpMessages said "go on"); version 2: followed by the
//                             frame's clock as a zigzag varint change from the previous clock
//   'C' zigzag varint         a clock, as a change from the previous clock (the first from 0),
//                             modulo 2^32; every clock lies in 0..INT32_MAX. Version 1: one per
//                             NowMs. Version 2: exactly one, first, the clock of the run's start
//   'K' varint n, n x (k, v)  keyboard: the entries that changed since the previous table
//   'R' u32                   a system random value
//   'H' u64                   version 2: the state hash after the frames so far (every
//                             kCheckEvery frames)
// Flags: bit 0, the run begins with a game instead of the title (a kept game, or --daily); its
// first events are the keyboard at start-up and the game's first clock, as they were when the
// game began. Every other bit is zero. Version 1 recordings were all made by rules version 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace replay {

enum class EventKind : uint8_t {
    frame = 'F',
    clock = 'C',
    keys = 'K',
    random = 'R',
    check = 'H',
};

struct KeyChange {
    uint8_t code;
    uint8_t value;
};

struct Event {
    EventKind kind;
    // clock and (version 2) frame: ms; random: the value; keys: the number of changes
    uint32_t value = 0;
    uint32_t first_change = 0;  // keys: index of the first change in TapeEvents::changes
    uint64_t hash = 0;          // check: the state hash
};

constexpr uint16_t kVersion = 2;
constexpr uint16_t kOldestVersion = 1;
constexpr uint16_t kBeginsAtGame = 1;
// A version 2 recording holds the state hash once every this many frames.
constexpr uint32_t kCheckEvery = 120;
// No recording of a sane run comes near this (a thousand bot games take about 40 MiB); a larger
// file is refused before it is read.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// A recording, checked. The events stay encoded as the file holds them (a frame mark is a byte
// or two) and are decoded as they play, so a tape costs no more memory than its file.
struct Tape {
    std::vector<unsigned char> payload;
    uint16_t version = kVersion;
    uint32_t rules = 0;  // the rules version of the game that made it
    uint32_t frames = 0;
    int32_t score = 0;  // what the recorded run ended with
    uint64_t state_hash = 0;
    bool begins_at_game = false;  // played from a game's start, not from the title
};

// A tape's events one by one, for tests and tools.
struct TapeEvents {
    std::vector<Event> events;
    std::vector<KeyChange> changes;
};
TapeEvents DecodeEvents(const Tape& tape);
// The payload for these events in the given format version (the inverse of DecodeEvents);
// frames and outcome are left as 0.
Tape TapeFromEvents(const TapeEvents& events, uint16_t version = kVersion);

// The whole file checked (magic, version, sizes, checksum, every event) before anything is
// used; on failure says why and leaves `tape` unspecified.
bool ParseTape(const unsigned char* data, std::size_t size, Tape& tape, std::string& error);
// The file's bytes for a tape (the inverse of ParseTape).
std::vector<unsigned char> EncodeTape(const Tape& tape);
// Reads and checks the whole file; says why on failure.
bool LoadTape(const std::string& path, Tape& tape, std::string& error);
// Writes a tape to `path`; says why on failure. A problem it got past is a notice.
bool SaveTape(const std::string& path, const Tape& tape, std::string& error);

// Walks a payload's events one by one, refusing anything a recorder could not have written.
class Cursor {
public:
    Cursor() = default;
    Cursor(const unsigned char* p, std::size_t n, uint16_t version)
        : p_(p), n_(n), version_(version) {}

    bool AtEnd() const { return pos_ >= n_; }
    EventKind PeekKind() const { return static_cast<EventKind>(p_[pos_]); }

    // The next event; a keyboard event's changes are handed to `change` one by one.
    template <typename OnChange>
    bool Next(Event& e, OnChange&& change, std::string& error) {
        if (!Head(e, error)) return false;
        if (e.kind == EventKind::keys)
            for (uint32_t i = 0; i < e.value; ++i, pos_ += 2)
                change(KeyChange{p_[pos_], p_[pos_ + 1]});
        return true;
    }
    // The whole payload, counting frames.
    bool Check(uint32_t frames_promised, std::string& error);

private:
    // Everything of the next event but a keyboard event's changes, which it leaves to be read.
    bool Head(Event& e, std::string& error);
    bool Varint(uint32_t& v);
    bool ClockChange(uint32_t& value);
    static bool Fail(std::string& error, std::size_t at, const char* what);

    const unsigned char* p_ = nullptr;
    std::size_t n_ = 0;
    uint16_t version_ = kVersion;
    std::size_t pos_ = 0;
    int64_t clock_ = 0;
};

// The one encoder of events (version 2): the --record run's and the kept game's. The clock of
// the run's start comes first in the file even when it becomes known after a keyboard read.
class TapeWriter {
public:
    TapeWriter() = default;
    explicit TapeWriter(bool begins_at_game) : begins_at_game_(begins_at_game) {}

    // The start's clock, once; written ahead of everything else.
    void StartClock(int32_t clock);
    bool HasStartClock() const { return has_start_; }
    // A frame with its clock; the state hash ahead of it when a check is due (`hash` may be
    // null: no checks).
    void Frame(int32_t clock, uint64_t (*hash)());
    void Keys(const unsigned char table[256]);
    void Random(uint32_t value);

    uint32_t Frames() const { return frames_; }
    // The file's tape for what was written, read back from the wrapped file, which proves it
    // readable before anyone relies on it. Empty with a notice if it is not.
    Tape Seal(uint32_t rules, int32_t score, uint64_t state_hash) const;

private:
    std::vector<unsigned char> payload_;
    uint32_t frames_ = 0;
    int32_t clock_ = 0;
    bool has_start_ = false;
    std::array<unsigned char, 256> keys_{};
    bool begins_at_game_ = false;
};

}  // namespace replay
