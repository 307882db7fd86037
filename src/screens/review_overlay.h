// SPDX-License-Identifier: MIT
// What a review draws over a hunt played again: every animal's picture, a ring that says what it
// is doing, the line of where it went, the whole field at once (V), and the bar of controls.
// Everything is read from the game's state and the review's own frame count: no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "creatures/charcter.h"

// What an animal is doing, as its ring shows it.
enum class Doing {
    wandering,          // a chicken, always
    heading_for_cover,  // prey walking to a feature
    hiding,             // prey in a feature (or about to choose the next)
    bolting,            // prey fleeing the hunter
    prowling,           // a predator on its own
    on_your_track,      // a predator following the hunter or the hunter's prints
    backing_off,        // a predator giving up the chase
};
Doing WhatItDoes(const Animal& animal);
unsigned RingColour(Doing doing);

// Where each animal went in the last seconds: its place after every frame played, seen or not,
// so that a frame reached by seeking shows the same lines as one reached by playing.
class Tracks {
public:
    static constexpr std::size_t kFrames = 180;  // three seconds

    struct Point {
        float x;
        float y;
    };
    void Clear();
    // After each frame: reads g_animals. A slot whose animal was caught starts a new line, and
    // so does every slot once the animals are made anew (after a stun, or outside a game): by
    // what the game did, never by where an allocation landed.
    void Note();
    const std::deque<Point>& Of(std::size_t slot) const { return lines_[slot]; }
    std::size_t Slots() const { return lines_.size(); }

private:
    std::vector<const Animal*> owners_;
    std::vector<std::deque<Point>> lines_;
    bool stunned_ = false;
};

// A mark on the bar's timeline.
struct ReviewMark {
    uint32_t frame;
    bool stun;  // else a catch
};

struct ReviewView {
    bool whole_field = false;
    const Tracks* tracks = nullptr;
    // The field as the hunter saw it: no animal, ring or line (the whole field's map stays).
    bool animals_hidden = false;
};
// The view the play field's overlay draws with; the overlay itself is set by the review.
void SetReviewView(const ReviewView& view);
// The play field's overlay: draws into the play-field image with the game's camera, or the
// whole field scaled to fit.
void DrawReviewOverlay();

// The play field's picture position of an animal in the hunter's view (its picture's top left):
// where a test looks for it.
struct CellPlace {
    int x;
    int y;
};
CellPlace ReviewPicturePlace(const Animal& animal, bool whole_field);

struct ReviewBar {
    uint32_t frame = 0;   // shown
    uint32_t frames = 0;  // the recording's
    int speed_index = 2;  // into kReviewSpeeds
    bool paused = false;
    bool whole_field = false;
    bool animals_hidden = false;
    bool at_end = false;
    const std::vector<ReviewMark>* marks = nullptr;
};
// Speeds in quarters of the game's own: 0.25, 0.5, 1, 2, 4, 8.
inline constexpr int kReviewSpeeds[] = {1, 2, 4, 8, 16, 32};
// The bar along the bottom of the screen.
void DrawReviewBar(const ReviewBar& bar);
