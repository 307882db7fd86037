// SPDX-License-Identifier: MIT
// Recordings of a run at the kit's seam. A run takes exactly three things from outside: the
// system random value at each reseed, the clock, and the keyboard at each ReadKeyboard. The kit
// reads the clock once a frame, as the frame begins (PumpMessages), and every NowMs of the frame
// gets that value: one more NowMs anywhere changes no recording. A recording keeps what was
// taken in order, one frame mark with its clock per PumpMessages, and every kCheckEvery frames
// the game's state hash; playing it back feeds them in again, so the game repeats itself
// exactly, and a playback that goes astray is caught at the first check that differs. Version 1
// recordings (a clock event per NowMs) still play. The file itself: tape.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/replay/tape.h"

namespace replay {

// The game that plays: the version of its rules, stamped on what is recorded, and its state
// hash for the checks (null: none).
void SetGame(uint32_t rules_version, uint64_t (*state_hash)());
uint32_t RulesVersion();
// A playback that only wants the end of what it plays (a verifier) skips the work done for
// others: the state hash at each check the tape holds (its checks are passed over unread), and
// keeping the game it plays. Both are on unless turned off.
void SetStateChecks(bool on);
void SetGameKeeping(bool on);

// ---- The run's mode --------------------------------------------------------------------------

enum class Mode { off, recording, playing };
Mode CurrentMode();

// Recording starts empty; the kit's seam appends to it from now on. A run that begins with a game
// says so in its tape.
void StartRecording(bool begins_at_game = false);
// The tape recorded so far, stamped with the run's outcome.
Tape RecordedTape(int32_t score, uint64_t state_hash);

// Playback starts at the tape's first event. `record_too`: what is played is recorded again in
// the current format, checks included (a recording of an older version converted).
void StartPlaying(Tape tape, bool record_too = false);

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

// `closed`: what the backend said; `live` reads the kit's clock when the frame needs it (none:
// the frame keeps the clock it had). While playing, nonzero once the tape runs out.
int Pump(int closed, int32_t (*live)() = nullptr);
// The frame's clock, read from `live` only when the frame has none yet.
int32_t Clock(int32_t (*live)());
// `table` holds the backend's keys; while playing it is replaced by the tape's.
void Keyboard(unsigned char table[256]);
// `live` is asked only when the value is not played back.
uint32_t Random(uint32_t (*live)());

}  // namespace replay
