// SPDX-License-Identifier: MIT
#include "screens/review_overlay.h"

#include <algorithm>
#include <cmath>

#include "app/assets.h"
#include "app/scene.h"
#include "creatures/chiken.h"
#include "creatures/hiding_prey.h"
#include "creatures/predator.h"
#include "game/draw.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {

// A copy of the last view set, but its tracks are only pointed to: that Tracks object must outlive
// every draw made with this view.
ReviewView g_view;

constexpr int kCell = 40;              // the pictures' cell
constexpr int kWholeCell = 20;         // drawn at half size over the whole field
constexpr float kWholeScale = 0.125f;  // the mini-map's 4000 x 4000 into the 500 x 500 field
constexpr std::size_t kLineStep = 6;   // a line's corner every tenth of a second

// Null for an animal that is not HidingPrey, which WhatItDoes then takes as wandering. The pointer
// leads into the animal itself, so it must not be kept past it.
const HideMoveAI* PreyMind(const Animal& a) {
    if (const auto* p = dynamic_cast<const HidingPrey*>(&a)) return &p->walker.move_ai;
    return nullptr;
}

// Draws with whatever blend is set and leaves it alone, which lets DrawReviewBar shade its panel
// through it.
void FillRect(int x0, int y0, int x1, int y1, unsigned colour) {
    DrawTriangle(x0, y0, x1, y0, x0, y1, colour, true);
    DrawTriangle(x1, y0, x1, y1, x0, y1, colour, true);
}

// A thin band from (x0, y0) to (x1, y1): the kit draws triangles, not lines.
void Segment(float x0, float y0, float x1, float y1, unsigned colour) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Too short to see, and a length of zero would divide by zero below.
    if (length < 0.5f) return;
    // The normal of the segment: from (0, 0) to (10, 0) it is (0, 1), so the band spans y -1 to 1.
    const float nx = -dy / length, ny = dx / length;  // a pixel either side
    const auto p = [](float v) { return static_cast<int>(std::lround(v)); };
    DrawTriangle(p(x0 + nx), p(y0 + ny), p(x1 + nx), p(y1 + ny), p(x0 - nx), p(y0 - ny), colour,
                 true);
    DrawTriangle(p(x1 + nx), p(y1 + ny), p(x1 - nx), p(y1 - ny), p(x0 - nx), p(y0 - ny), colour,
                 true);
}

// From field coordinates to play-field pixels. On the whole field x 2000 lands at 250; in the
// hunter's view the camera is added, so with a camera of -300, x 500 lands at 200.
struct Mapping {
    bool whole;
    float Sx(float x) const { return whole ? x * kWholeScale : x + static_cast<float>(g_camera_x); }
    float Sy(float y) const { return whole ? y * kWholeScale : y + static_cast<float>(g_camera_y); }
};

bool InField(float x, float y, float margin) {
    return x > -margin && y > -margin && x < kPlayFieldSize + margin && y < kPlayFieldSize + margin;
}

// Older parts fade out; the line ends at the animal.
void DrawLine(const std::deque<Tracks::Point>& line, const Mapping& m, unsigned colour) {
    // One point makes no segment, and on an empty line size() - 1 would wrap round.
    if (line.size() < 2) return;
    const std::size_t newest = line.size() - 1;
    std::size_t to = newest;
    // Corners are counted back from the newest point so the line meets the animal. The last step
    // may be short: a full line goes 179, 173, down to 5, then 0.
    while (to > 0) {
        const std::size_t from = to >= kLineStep ? to - kLineStep : 0;
        const float x0 = m.Sx(line[from].x), y0 = m.Sy(line[from].y);
        const float x1 = m.Sx(line[to].x), y1 = m.Sy(line[to].y);
        if (InField(x0, y0, 0) || InField(x1, y1, 0)) {
            const auto age = static_cast<int>(newest - from);
            // Age is that of the older end: 6 frames give opacity 194 and 179 give 2. It stays
            // above zero because Note keeps at most kFrames points. The alpha blend is left on for
            // the caller to reset.
            SetBlend(BlendMode::alpha, 200 - age * 200 / static_cast<int>(Tracks::kFrames));
            Segment(x0, y0, x1, y1, colour);
        }
        to = from;
    }
}

}  // namespace

Doing WhatItDoes(const Animal& a) {
    // The same Mode reads differently by kind: move is a chase for a predator but a walk to cover
    // for prey. In both, hide leaves the switch for the return after it.
    if (const auto* p = dynamic_cast<const Predator*>(&a)) {
        switch (p->mode) {
            case Mode::move:
                return Doing::on_your_track;
            case Mode::away:
                return Doing::backing_off;
            case Mode::hide:
                break;
        }
        return Doing::prowling;
    }
    if (const HideMoveAI* mind = PreyMind(a)) {
        switch (mind->mode) {
            case Mode::move:
                return Doing::heading_for_cover;
            case Mode::away:
                return Doing::bolting;
            case Mode::hide:
                break;
        }
        return Doing::hiding;
    }
    return Doing::wandering;
}

unsigned RingColour(Doing doing) {
    switch (doing) {
        case Doing::wandering:
            return MakeColor(235, 235, 235);
        case Doing::heading_for_cover:
            return MakeColor(250, 205, 60);
        case Doing::hiding:
            return MakeColor(80, 200, 110);
        case Doing::bolting:
            return MakeColor(255, 130, 40);
        case Doing::prowling:
            return MakeColor(110, 160, 255);
        case Doing::on_your_track:
            return MakeColor(230, 30, 40);
        case Doing::backing_off:
            return MakeColor(180, 110, 230);
    }
    return MakeColor(255, 255, 255);
}

void Tracks::Clear() {
    owners_.clear();
    lines_.clear();
    // Forgotten too, so that the next Note does not take the cleared state for a stun's end.
    stunned_ = false;
}

void Tracks::Note() {
    // A catch's new animal is made while the old one still lives, so the two never share an
    // address; a whole new set (a stun's end, a new game) may reuse the old ones'.
    if ((stunned_ && !g_stunned) || g_scene != Scene::game) Clear();
    // Stored after the test above, which needs the last frame's value to see a stun end.
    stunned_ = g_stunned;
    // New slots get a null owner, so they start a fresh line below; if there are fewer animals,
    // the spare slots go.
    owners_.resize(g_animals.size(), nullptr);
    lines_.resize(g_animals.size());
    for (std::size_t i = 0; i < g_animals.size(); ++i) {
        const Animal* a = g_animals[i].get();
        std::deque<Point>& line = lines_[i];
        // Owners are only compared by address, never followed, so one whose animal is gone does no
        // harm here.
        if (owners_[i] != a) {
            owners_[i] = a;
            line.clear();
        }
        line.push_back({a->x, a->y});
        // The 181st point pushes out the oldest, which keeps the line at 180.
        if (line.size() > kFrames) line.pop_front();
    }
}

void SetReviewView(const ReviewView& view) {
    g_view = view;
}

CellPlace ReviewPicturePlace(const Animal& a, bool whole_field) {
    if (whole_field)
        return {static_cast<int>(a.x * kWholeScale) - kWholeCell / 2,
                static_cast<int>(a.y * kWholeScale) - kWholeCell / 2};
    return {static_cast<int>(a.x) + g_camera_x - kCell / 2,
            static_cast<int>(a.y) + g_camera_y - kCell / 2};
}

namespace {
// The hunter on the whole field's map.
void DrawPlayerDot(const Mapping& m) {
    DrawCircle(static_cast<int>(m.Sx(g_player.x)), static_cast<int>(m.Sy(g_player.y)), 6,
               MakeColor(255, 0, 0), true, 1);
}
}  // namespace

void DrawReviewOverlay() {
    const bool whole = g_view.whole_field;
    const Mapping m{whole};
    if (whole) {
        FillRect(0, 0, kPlayFieldSize, kPlayFieldSize, MakeColor(226, 232, 240));
        DrawImageStretched(0, 0, kPlayFieldSize, kPlayFieldSize, g_map_image, true);
    }
    // The map is already drawn by now, so hiding the animals leaves it and the hunter's dot.
    if (g_view.animals_hidden) {
        if (whole) DrawPlayerDot(m);
        return;
    }
    const unsigned prey_line = MakeColor(40, 70, 140);
    const unsigned predator_line = MakeColor(170, 30, 30);
    // No tracks means no lines. Both counts are checked because the animals and the noted slots
    // need not match in number.
    if (g_view.tracks)
        for (std::size_t i = 0; i < g_animals.size() && i < g_view.tracks->Slots(); ++i)
            DrawLine(g_view.tracks->Of(i), m, g_animals[i]->enemy ? predator_line : prey_line);
    // DrawLine leaves its fading blend set; without this the rings and pictures would be drawn
    // with it.
    SetBlend(BlendMode::none, 255);

    const int cell = whole ? kWholeCell : kCell;
    for (const auto& a : g_animals) {
        const CellPlace place = ReviewPicturePlace(*a, whole);
        const int cx = place.x + cell / 2, cy = place.y + cell / 2;
        // A margin of one cell is wider than the ring's radius (22 of 40, or 12 of 20), so an
        // animal partly over the edge is still drawn.
        if (!InField(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cell)))
            continue;
        DrawCircle(cx, cy, cell / 2 + 2, RingColour(WhatItDoes(*a)), false, 2);
        // The remainder and the mask keep the indices within 0 to 6 and 0 to 3.
        const int picture = g_review_animal_cells[static_cast<std::size_t>(a->footprint_kind) % 7]
                                                 [static_cast<std::size_t>(a->direction & 3)];
        if (whole)
            DrawImageStretched(static_cast<float>(place.x), static_cast<float>(place.y),
                               static_cast<float>(place.x + cell),
                               static_cast<float>(place.y + cell), picture, true);
        else
            DrawImage(place.x, place.y, picture, true);
    }
    // Last, so that no animal covers the hunter.
    if (whole) DrawPlayerDot(m);
}

void DrawReviewBar(const ReviewBar& bar) {
    constexpr int kTop = 552, kLeft = 12, kRight = 788, kLineY = 586;
    SetBlend(BlendMode::alpha, 200);
    FillRect(0, kTop, 800, 600, MakeColor(18, 24, 38));
    SetBlend(BlendMode::none, 255);

    const unsigned pale = MakeColor(200, 214, 235);
    // In the order of kReviewSpeeds: a speed added there needs its label here and a wider clamp
    // below.
    const char* const speed[] = {"0.25", "0.5", "1", "2", "4", "8"};
    DrawTextFormatted(kLeft, kTop + 4, pale, g_review_font, "%s x%s%s%s",
                      bar.paused ? (bar.at_end ? "end" : "paused") : "review",
                      speed[std::clamp(bar.speed_index, 0, 5)], bar.whole_field ? " all" : "",
                      bar.animals_hidden ? " unseen" : "");
    DrawTextFormatted(226, kTop + 4, MakeColor(150, 165, 190), g_review_font, "%s",
                      "Space  Left/Right  Up/Down speed  V  Tab  Esc");
    // Sixty frames to a second, rounded down: frame 4500 is 75 seconds and reads 01:15.
    const uint32_t shown_s = bar.frame / 60, total_s = bar.frames / 60;
    DrawTextFormatted(kRight - 130, kTop + 4, pale, g_review_font, "%02u:%02u / %02u:%02u",
                      shown_s / 60, shown_s % 60, total_s / 60, total_s % 60);

    const int width = kRight - kLeft;
    // Frame to x along the bar: frame 900 of 1800 gives 12 + 776 / 2 = 400. An empty recording
    // stays at the left end, a frame past the end stops at the right, and the 64-bit product
    // cannot overflow.
    const auto at = [&](uint32_t frame) {
        if (bar.frames == 0) return kLeft;
        return kLeft + static_cast<int>(int64_t{width} * std::min(frame, bar.frames) / bar.frames);
    };
    FillRect(kLeft, kLineY - 2, kRight, kLineY + 2, MakeColor(70, 80, 100));
    FillRect(kLeft, kLineY - 2, at(bar.frame), kLineY + 2, pale);
    if (bar.marks)
        for (const ReviewMark& mark : *bar.marks) {
            const int x = at(mark.frame);
            // Stuns go below the line and catches above, each pointing at it, so both show when
            // they share a frame.
            if (mark.stun)
                DrawTriangle(x, kLineY + 3, x - 4, kLineY + 11, x + 4, kLineY + 11,
                             MakeColor(230, 40, 40), true);
            else
                DrawTriangle(x, kLineY - 3, x - 4, kLineY - 11, x + 4, kLineY - 11,
                             MakeColor(90, 210, 110), true);
        }
    DrawCircle(at(bar.frame), kLineY, 5, MakeColor(255, 255, 255), true, 1);
}
