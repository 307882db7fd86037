// SPDX-License-Identifier: MIT
// Watching a hunt again: a recording played inside the program's run with every animal shown,
// paused, sped up, slowed down and sought through. The game it plays runs in a world of its own
// (the game's state set aside, a kit run of its own at the seam), so whatever the review does,
// the program's own run, its recording and its kept game go on as if it had not happened.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/replay/replay.h"
#include "screens/review_overlay.h"

struct KitRun;

// A recorded game played frame by frame. Between its frames the kit's run is the program's own;
// the game's state is the recorded game's, for the overlay to read.
class ReviewGame {
public:
    explicit ReviewGame(replay::Tape tape);
    // Back before the first frame, as the recording begins.
    void Restart();
    // The next frame, drawn when `seen`; false when the recording holds no more.
    bool Step(bool seen);
    // Lands on `frame` (clamped to 1 .. the last known), played and drawn (and heard, when
    // `heard`); played again from the start without drawing when it lies behind, played on
    // without drawing otherwise.
    void SeekTo(uint32_t frame, bool heard = true);
    // Plays to the end without drawing, noting each catch and stun; then back to the start.
    void Survey();

    uint32_t Frame() const { return frame_; }           // played since the start
    uint32_t LastFrame() const { return last_frame_; }  // known once surveyed or reached
    bool AtEnd() const { return ended_; }
    // The frames the seam played, as a plain playback counts them in its summary.
    uint32_t SeamFrames() const { return seam_frames_; }
    bool Diverged() const { return diverged_; }
    const std::string& Report() const { return report_; }
    // The game's state hash as its own run has it (its generator is the run's).
    uint64_t StateHash();
    const Tracks& AnimalTracks() const { return tracks_; }
    const std::vector<ReviewMark>& Marks() const { return marks_; }

private:
    replay::Tape tape_;
    std::shared_ptr<KitRun> run_;
    uint32_t frame_ = 0;
    uint32_t last_frame_ = 0;
    uint32_t seam_frames_ = 0;
    bool ended_ = false;
    bool diverged_ = false;
    std::string report_;
    Tracks tracks_;
    std::vector<ReviewMark> marks_;
};

struct ReviewOptions {
    bool leave_at_end = false;  // a headless run with no frame limit: nothing else would end it
};

struct ReviewOutcome {
    bool window_closed = false;
    bool finished = false;  // the recording was played to its end
    bool diverged = false;
    std::string report;
    uint32_t seam_frames = 0;
    int32_t score = 0;
    std::array<int32_t, 7> catches{};
    uint64_t state_hash = 0;
};

// The review's own frame loop, from the first frame of `tape` until Esc, X, the gamepad's B or
// the window closing. The game's state, the keyboard snapshots and the kit's run are as they were
// when it returns.
ReviewOutcome RunReview(const replay::Tape& tape, const ReviewOptions& options);

// R on the result screen: the hunt just played, watched again. Nothing when no hunt is kept or
// a review is already running.
void WatchKeptHunt();
// True once, after a review in which the window was closed: the program ends.
bool TakeReviewQuit();

// The next RunEntry plays this recording as a review and ends with it (--review).
void BeginWithReview(replay::Tape tape, const ReviewOptions& options);
// RunEntry's part: runs the review asked for, if any; false when none was.
bool RunReviewAskedFor();
// What the last review ended with.
const ReviewOutcome& LastReviewOutcome();
// The frame the running review shows (tests look at it between frames); 0 outside a review.
uint32_t ReviewShownFrame();
