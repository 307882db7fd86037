// SPDX-License-Identifier: MIT
// Recordings of a run at the kit's seam. A run takes exactly three things from outside: the
// system random value at each reseed, the clock at each NowMs, and the keyboard at each
// ReadKeyboard. A recording keeps them in the order they were taken, one frame mark per
// PumpMessages; playing it back feeds them in again, so the game repeats itself exactly.
//
// The file: "FMREPLAY", version (u16), flags (u16), frames (u32), the recorded score (i32)
// and state hash (u64), the payload size (u32), the payload, then a 32-byte BLAKE2b checksum of
// everything before it. All integers little-endian. Payload events, each one tag byte:
//   'F'                       a frame (PumpMessages said "go on")
//   'C' zigzag varint         clock: the change since the previous clock value (first from 0),
//                             modulo 2^32; every clock lies in 0..INT32_MAX
//   'K' varint n, n x (k, v)  keyboard: the entries that changed since the previous table
//   'R' u32                   a system random value
// Flags: bit 0, the run begins with a game instead of the title (a kept game, or --daily); its
// first events are the keyboard at start-up and the game's first clock, as they were when the
// game began. Every other bit is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace replay {

enum class EventKind : uint8_t { frame = 'F', clock = 'C', keys = 'K', random = 'R' };

struct KeyChange {
    uint8_t code;
    uint8_t value;
};

struct Event {
    EventKind kind;
    uint32_t value = 0;         // clock: ms; random: the value; keys: the number of changes
    uint32_t first_change = 0;  // keys: index of the first change in Tape::changes
};

// A recording, checked. The events stay encoded as the file holds them (a frame mark is one
// byte) and are decoded as they play, so a tape costs no more memory than its file.
struct Tape {
    std::vector<unsigned char> payload;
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
// The payload for these events (the inverse of DecodeEvents); frames and outcome are left as 0.
Tape TapeFromEvents(const TapeEvents& events);

constexpr uint16_t kVersion = 1;
constexpr uint16_t kBeginsAtGame = 1;
// No recording of a sane run comes near this (a thousand bot games take about 40 MiB); a larger
// file is refused before it is read.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// The whole file checked (magic, version, sizes, checksum, every event) before anything is
// used; on failure says why and leaves `tape` unspecified.
bool ParseTape(const unsigned char* data, std::size_t size, Tape& tape, std::string& error);
// The file's bytes for a tape (the inverse of ParseTape).
std::vector<unsigned char> EncodeTape(const Tape& tape);

// ---- The run's mode --------------------------------------------------------------------------

enum class Mode { off, recording, playing };
Mode CurrentMode();

// Recording starts empty; the kit's seam appends to it from now on. A run that begins with a game
// says so in its tape.
void StartRecording(bool begins_at_game = false);
// The tape recorded so far, stamped with the run's outcome.
Tape RecordedTape(int32_t score, uint64_t state_hash);
// Writes a tape to `path`; says why on failure.
bool SaveTape(const std::string& path, const Tape& tape, std::string& error);

// Reads and checks the whole file; says why on failure.
bool LoadTape(const std::string& path, Tape& tape, std::string& error);
// Playback starts at the tape's first event.
void StartPlaying(Tape tape);

// How playback ended, once the run is over.
enum class Ending {
    running,   // still events to come (or not playing)
    finished,  // every event was used and the run asked for no more
    stopped,   // the window closed or Esc was pressed before the end
    diverged,  // the run asked for something the tape does not hold at that point
};
Ending PlaybackEnding();
std::string DivergenceReport();
const Tape& PlayingTape();

// ---- The game kept in memory ---------------------------------------------------------------
// Every game is kept as a recording of its own, whatever the run's mode, so that it can be sent
// or watched again: it begins where the game began (the keyboard and clock as they were then)
// and ends with the first frame of its result screen.

// A new kept game begins now (called as a game starts, before its first clock read).
void KeepGameFromHere();
// The kept game's time is up; it takes one more frame (the result screen's first) and ends.
void EndKeptGame(int32_t score, uint64_t state_hash);
// The last kept game that reached its time-up, as a tape; false when there is none.
bool KeptGame(Tape& tape);

// Frames recorded or played so far.
uint32_t Frames();
// Back to off, everything forgotten (tests).
void Stop();

// Everything above as one whole: the mode, the recording, the playback and the kept game. A run
// inside the run (a review playing a game again) swaps in a seam of its own and gives the outer
// one back untouched. Null swaps in a fresh seam (off); returns the one it replaced.
struct Seam;
std::shared_ptr<Seam> SwapSeam(std::shared_ptr<Seam> next);

// ---- Hooks in the kit's front ----------------------------------------------------------------

// `closed`: what the backend said. While playing, nonzero once the tape runs out.
int Pump(int closed);
int32_t Clock(int32_t live);
// `table` holds the backend's keys; while playing it is replaced by the tape's.
void Keyboard(unsigned char table[256]);
// `live` is asked only when the value is not played back.
uint32_t Random(uint32_t (*live)());

}  // namespace replay
