// SPDX-License-Identifier: MIT
#include "platform/replay/tape.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/files/files.h"
#include "platform/notice.h"

namespace replay {

namespace {

// Converts recordings between file bytes and events. Loading runs from LoadTape into ParseTape,
// which checks the envelope and then has a Cursor walk the payload before the Tape receives it.
// Recording runs the other way: a TapeWriter appends events, and Seal wraps them with EncodeTape
// and parses the result back. Clocks are stored as changes, so reader and writer each carry the
// previous clock, and events make sense only when read in order from the first.
constexpr char kMagic[8] = {'F', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::size_t kSumBytes = 32;

// Magic 8, version 2, flags 2, frames 4, score 4, hash 8 and payload size 4 make 32 bytes; the
// rules version adds 4 from version 2 on.
std::size_t HeaderBytes(uint16_t version) {
    return version >= 2 ? 36 : 32;
}

void PutU16(std::vector<unsigned char>& out, uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU64(std::vector<unsigned char>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Seven bits a byte, lowest first, with the top bit meaning that more follow: 300 becomes 0xAC
// 0x02. The cast drops the bits above the byte, which the shift keeps for later rounds.
void PutVarint(std::vector<unsigned char>& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
}
// The change between two clocks modulo 2^32, so that the kit's clock may wrap under the recorder.
uint32_t ClockDelta(int32_t from, int32_t to) {
    // Subtracted as unsigned because signed overflow is undefined.
    const auto delta =
        static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    // Zigzag puts the sign in bit 0, so small steps either way stay short: from 100 to 97 is -3,
    // written as 5, and +3 is written as 6.
    return (static_cast<uint32_t>(delta) << 1) ^ static_cast<uint32_t>(delta >> 31);
}

uint64_t GetLe(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    // Widened to 64 bits before the shift, since shifts of up to 56 would not fit an int. Callers
    // check beforehand that the bytes are there.
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

void Checksum(const unsigned char* data, std::size_t size, unsigned char out[kSumBytes]) {
    crypto_generichash(out, kSumBytes, data, size, nullptr, 0);
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

bool Cursor::Fail(std::string& error, std::size_t at, const char* what) {
    // The false result lets callers report and leave in one return statement.
    error = std::string(what) + " at payload byte " + std::to_string(at);
    return false;
}

// Unsigned LEB128 of at most 32 bits, in its shortest form only.
bool Cursor::Varint(uint32_t& v) {
    v = 0;
    // Shifts 0, 7, 14, 21 and 28: five bytes at most. A fifth byte that still asks for more ends
    // the loop and is refused.
    for (int shift = 0; shift < 35; shift += 7) {
        if (pos_ >= n_) return false;
        const unsigned char b = p_[pos_++];
        // Only four of the 32 bits are left for the fifth byte; bits 4 to 6 would be shifted out
        // and lost.
        if (shift == 28 && (b & 0x70) != 0) return false;
        v |= uint32_t{b & 0x7fu} << shift;
        // A closing zero byte after the first adds nothing: 0x80 0x00 would be a second spelling
        // of 0, so it is refused.
        if (!(b & 0x80)) return b != 0 || shift == 0;
    }
    return false;
}

// A zigzag change from the last clock, applied.
bool Cursor::ClockChange(uint32_t& value) {
    uint32_t z = 0;
    if (!Varint(z)) return false;
    // The inverse of ClockDelta: 5 gives -3, 6 gives 3. In 64 bits neither this nor the sum below
    // can overflow.
    const int64_t delta = (z & 1) ? -(int64_t{z >> 1}) - 1 : int64_t{z >> 1};
    // The game adds to its clock freely only below this; nothing runs near it.
    if (clock_ + delta < 0 || clock_ + delta > std::numeric_limits<int32_t>::max()) {
        // Tells Head that the number was readable but the clock left its range. No valid clock has
        // this value, and a failed Varint leaves `value` untouched.
        value = std::numeric_limits<uint32_t>::max();
        return false;
    }
    clock_ += delta;
    value = static_cast<uint32_t>(clock_);
    return true;
}

// Needs at least one byte left, as the tag is read unchecked; callers test AtEnd first.
bool Cursor::Head(Event& e, std::string& error) {
    const std::size_t at = pos_;
    const unsigned char tag = p_[pos_++];
    // Resets value to 0 as well, which the clock errors below rely on to tell a bad range from a
    // bad varint.
    e = Event{static_cast<EventKind>(tag)};
    switch (tag) {
        case 'F':
            // A version 1 frame is the bare tag: value stays 0 and the running clock does not
            // move.
            if (version_ >= 2 && !ClockChange(e.value))
                return Fail(error, at,
                            e.value == std::numeric_limits<uint32_t>::max()
                                ? "clock out of range"
                                : "frame clock cut short or too long");
            return true;
        case 'C':
            if (!ClockChange(e.value))
                return Fail(error, at,
                            e.value == std::numeric_limits<uint32_t>::max()
                                ? "clock out of range"
                                : "clock change cut short or too long");
            return true;
        case 'K': {
            uint32_t count = 0;
            if (!Varint(count) || count > 256) return Fail(error, at, "bad number of key changes");
            // Covers all the pairs at once, so Next can read them without further bounds checks.
            // Subtracting from n_ avoids an overflowing sum, as pos_ never passes n_.
            if (n_ - pos_ < std::size_t{count} * 2) return Fail(error, at, "key changes cut short");
            e.value = count;
            return true;
        }
        case 'R':
            if (n_ - pos_ < 4) return Fail(error, at, "random value cut short");
            e.value = static_cast<uint32_t>(GetLe(p_ + pos_, 4));
            pos_ += 4;
            return true;
        case 'H':
            // Version 1 has no such event, so the tag ends up as unknown.
            if (version_ < 2) break;
            if (n_ - pos_ < 8) return Fail(error, at, "state check cut short");
            e.hash = GetLe(p_ + pos_, 8);
            pos_ += 8;
            return true;
        default:
            break;
    }
    return Fail(error, at, "unknown event");
}

// Uses the cursor up, and must start at the payload's first byte for the clocks to add up.
bool Cursor::Check(uint32_t frames_promised, std::string& error) {
    uint32_t frames = 0;
    uint32_t clocks = 0;
    Event e;
    // AtEnd comes first because PeekKind reads a byte; an empty version 2 payload is refused here
    // too.
    if (version_ >= 2 && (AtEnd() || PeekKind() != EventKind::clock)) {
        error = "the recording does not begin with its clock";
        return false;
    }
    while (!AtEnd()) {
        const std::size_t at = pos_;
        // The changes are discarded, but Next still has to step over their bytes.
        if (!Next(
                e, [](KeyChange) {}, error))
            return false;
        if (e.kind == EventKind::frame) ++frames;
        // The count rises only for version 2 clock events, because the earlier conditions
        // short-circuit; the opening clock makes it 1.
        if (e.kind == EventKind::clock && version_ >= 2 && ++clocks > 1)
            return Fail(error, at, "a second start clock");
    }
    if (frames != frames_promised) {
        error = "the header says " + std::to_string(frames_promised) + " frames, the events hold " +
                std::to_string(frames);
        return false;
    }
    return true;
}

bool ParseTape(const unsigned char* data, std::size_t size, Tape& tape, std::string& error) {
    tape = Tape{};
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = "not a Frostmere recording";
        return false;
    }
    // Ten bytes reach the end of the version, which must be known before the header's length is.
    if (size < 10) {
        error = "the recording is cut short (" + std::to_string(size) + " bytes)";
        return false;
    }
    const auto version = static_cast<uint16_t>(GetLe(data + 8, 2));
    if (version < kOldestVersion || version > kVersion) {
        error = "recording version " + std::to_string(version) + ", this game reads versions " +
                std::to_string(kOldestVersion) + " to " + std::to_string(kVersion);
        return false;
    }
    const std::size_t header = HeaderBytes(version);
    // Also keeps the subtractions below from wrapping around.
    if (size < header + kSumBytes) {
        error = "the recording is cut short (" + std::to_string(size) + " bytes)";
        return false;
    }
    const uint64_t flags = GetLe(data + 10, 2);
    if ((flags & ~uint64_t{kBeginsAtGame}) != 0) {
        error = "unknown header flags";
        return false;
    }
    // Version 2 put the rules version after the flags; the rest moved along by four bytes.
    const std::size_t shift = version >= 2 ? 4 : 0;
    // The size sits at offset 28 in version 1 and 32 in version 2.
    const uint64_t payload = GetLe(data + 28 + shift, 4);
    // Must match exactly: a 100-byte version 2 file holds 100 - 36 - 32 = 32 bytes of events.
    if (payload != size - header - kSumBytes) {
        error = "the recording is " +
                std::string(payload > size - header - kSumBytes ? "cut short" : "too long") +
                ": its header promises " + std::to_string(payload) +
                " bytes of events, the file holds " + std::to_string(size - header - kSumBytes);
        return false;
    }
    unsigned char sum[kSumBytes];
    Checksum(data, size - kSumBytes, sum);
    if (sodium_memcmp(sum, data + size - kSumBytes, kSumBytes) != 0) {
        error = "the recording is damaged (checksum mismatch)";
        return false;
    }
    tape.version = version;
    tape.rules = version >= 2 ? static_cast<uint32_t>(GetLe(data + 12, 4)) : 1;
    tape.frames = static_cast<uint32_t>(GetLe(data + 12 + shift, 4));
    // Through uint32_t to keep the bit pattern: 0xFFFFFFFF comes back as -1.
    tape.score = static_cast<int32_t>(static_cast<uint32_t>(GetLe(data + 16 + shift, 4)));
    tape.state_hash = GetLe(data + 20 + shift, 8);
    tape.begins_at_game = (flags & kBeginsAtGame) != 0;
    // A matching checksum shows only that the bytes are unchanged, so the events still have to be
    // walked.
    if (!Cursor(data + header, static_cast<std::size_t>(payload), version)
             .Check(tape.frames, error)) {
        error = "the recording is damaged: " + error;
        return false;
    }
    // Filled last, so a refused tape has an empty payload.
    tape.payload.assign(data + header, data + header + payload);
    return true;
}

// The order and widths here must mirror the offsets in ParseTape; both change together.
std::vector<unsigned char> EncodeTape(const Tape& tape) {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    PutU16(out, tape.version);
    PutU16(out, tape.begins_at_game ? kBeginsAtGame : 0);
    if (tape.version >= 2) PutU32(out, tape.rules);
    PutU32(out, tape.frames);
    PutU32(out, static_cast<uint32_t>(tape.score));
    PutU64(out, tape.state_hash);
    PutU32(out, static_cast<uint32_t>(tape.payload.size()));
    out.insert(out.end(), tape.payload.begin(), tape.payload.end());
    unsigned char sum[kSumBytes];
    Checksum(out.data(), out.size(), sum);
    out.insert(out.end(), sum, sum + kSumBytes);
    return out;
}

// Stops at the first unreadable event and returns those before it, dropping the error. A tape that
// passed ParseTape decodes to its end.
TapeEvents DecodeEvents(const Tape& tape) {
    TapeEvents out;
    Cursor cursor(tape.payload.data(), tape.payload.size(), tape.version);
    std::string error;
    Event e;
    while (!cursor.AtEnd()) {
        // Taken before Next, whose callback appends: with 3 changes stored, the next keyboard
        // event starts at index 3.
        const auto first = static_cast<uint32_t>(out.changes.size());
        if (!cursor.Next(
                e, [&out](KeyChange c) { out.changes.push_back(c); }, error))
            break;
        if (e.kind == EventKind::keys) e.first_change = first;
        out.events.push_back(e);
    }
    return out;
}

// Encodes what it is given without checking it; ParseTape judges the result once it is wrapped.
Tape TapeFromEvents(const TapeEvents& in, uint16_t version) {
    Tape tape;
    tape.version = version;
    std::vector<unsigned char>& payload = tape.payload;
    int32_t clock = 0;
    for (const Event& e : in.events) {
        payload.push_back(static_cast<unsigned char>(e.kind));
        switch (e.kind) {
            case EventKind::frame:
                // Leaves the switch with the tag alone written; version 2 goes on to write the
                // clock.
                if (version < 2) break;
                [[fallthrough]];
            case EventKind::clock:
                PutVarint(payload, ClockDelta(clock, static_cast<int32_t>(e.value)));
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
            case EventKind::check:
                PutU64(payload, e.hash);
                break;
        }
    }
    return tape;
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

bool SaveTape(const std::string& path, const Tape& tape, std::string& error) {
    const std::vector<unsigned char> bytes = EncodeTape(tape);
    // The explicit length matters, as a recording holds zero bytes.
    const files::WriteResult written = files::WriteWholeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written.ok) {
        error = written.message;
        return false;
    }
    if (!written.message.empty()) Notice(written.message);
    return true;
}

// ---- Writing -------------------------------------------------------------------------------

void TapeWriter::StartClock(int32_t clock) {
    if (has_start_) return;
    has_start_ = true;
    // The first frame's change is measured from here.
    clock_ = clock;
    std::vector<unsigned char> start{'C'};
    PutVarint(start, ClockDelta(0, clock));
    // Putting it in front is possible because only key and random events can precede it, and they
    // carry no clock. A start at 5000 writes 'C' 0x90 0x4E.
    payload_.insert(payload_.begin(), start.begin(), start.end());
}

void TapeWriter::Frame(int32_t clock, uint64_t (*hash)()) {
    if (!has_start_) StartClock(clock);
    // frames_ counts the frames already written, so the first hash stands between frames 120 and
    // 121. `hash` is called only when a check is due.
    if (hash && frames_ > 0 && frames_ % kCheckEvery == 0) {
        payload_.push_back('H');
        PutU64(payload_, hash());
    }
    payload_.push_back('F');
    PutVarint(payload_, ClockDelta(clock_, clock));
    clock_ = clock;
    ++frames_;
}

// Compares with the previous table, which is all zeros before the first call. An unchanged table
// still writes an event with count 0, so each read leaves its mark.
void TapeWriter::Keys(const unsigned char table[256]) {
    std::vector<KeyChange> changes;
    // Raw bytes: the game tests for exactly 1, so nothing is normalised on the way.
    for (int k = 0; k < 256; ++k)
        if (table[k] != keys_[static_cast<std::size_t>(k)])
            changes.push_back({static_cast<uint8_t>(k), table[k]});
    payload_.push_back('K');
    PutVarint(payload_, static_cast<uint32_t>(changes.size()));
    for (const KeyChange& c : changes) {
        payload_.push_back(c.code);
        payload_.push_back(c.value);
        keys_[c.code] = c.value;
    }
}

void TapeWriter::Random(uint32_t value) {
    payload_.push_back('R');
    PutU32(payload_, value);
}

// Works on a copy of the payload, so recording can go on afterwards and be sealed again.
Tape TapeWriter::Seal(uint32_t rules, int32_t score, uint64_t state_hash) const {
    Tape out;
    out.version = kVersion;
    out.rules = rules;
    out.frames = frames_;
    out.score = score;
    out.state_hash = state_hash;
    out.begins_at_game = begins_at_game_;
    out.payload = payload_;
    // A run that never read the clock starts at 0.
    if (!has_start_) out.payload.insert(out.payload.begin(), {'C', 0});
    const std::vector<unsigned char> file = EncodeTape(out);
    Tape tape;
    std::string error;
    if (!ParseTape(file.data(), file.size(), tape, error))
        Notice("the recorder wrote a bad recording: " + error);
    return tape;
}

}  // namespace replay
