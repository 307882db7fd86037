// SPDX-License-Identifier: MIT
// What every creature shares: a collision circle, a facing, and its trail of footprints.
// The trail rules (where prints go, how they age, the step sound, how they are drawn) live here
// once; each creature class only decides how it moves.
#pragma once

#include <cstdint>
#include <deque>

#include "app/assets.h"
#include "game/mapobject.h"

struct Footprint {
    int32_t expiry;  // g_now when made, plus kFootprintLifeMs
    float x;
    float y;
    int32_t direction;  // 0 up, 1 left, 2 down, 3 right: the image cell
    int32_t kind;       // footprint kind of the maker, 0 for the player
};

constexpr int32_t kFootprintLifeMs = 10000;
constexpr int32_t kFootprintFadeMs = 5000;

// Opacity of a print with `left` ms to live: opaque until the last 5 s, then a linear fade.
// Goes negative past expiry; the kit clamps it.
inline int FootprintAlpha(int32_t left) {
    // Long past expiry (a recording's clock may jump) it stays far below 0 without overflowing.
    if (left < -kFootprintFadeMs * 1000) left = -kFootprintFadeMs * 1000;
    return (left < kFootprintFadeMs ? left : kFootprintFadeMs) * 255 / kFootprintFadeMs;
}

// The image cell a print is drawn with; `before` is the print of the same trail laid just
// before it, or null. A walker heading for a target alternates its steps between the two axes,
// so a diagonal trail would mix upright and sideways prints: there every print faces along the
// vertical part of the way, and the trail reads as one kind of print.
int32_t DrawnDirection(const Footprint& f, const Footprint* before);

// The parameters a class gives the shared trail rules.
struct TrailStyle {
    int32_t spacing_ms;     // a new print only when strictly more than this has passed
    int32_t kind;           // footprint kind written into each print
    const Cells* cells;     // the class's footprint image cells
    const int* snow_sound;  // step sounds (handles read at play time); nullptr: silent
    const int* soil_sound;
    bool heard_anywhere = false;  // the player hears its own steps at any distance
};

class Charcter {
public:
    virtual ~Charcter() = default;
    virtual void Update() = 0;
    virtual void Draw() = 0;
    virtual void DrawFootprints() = 0;

    float radius;
    float x;
    float y;
    int32_t direction = 2;
    std::deque<Footprint> trail;

protected:
    MapMemo soil_;  // its last question about the soil (no part of the game's state)

    Charcter(float radius_, float x_, float y_) : radius(radius_), x(x_), y(y_) {}

    // Everything after the move, in order: laying a print (none on soil), ageing the trail, and
    // the step sound (the soil's or the snow's) when the position changed since (old_x, old_y).
    // Inline, in creatures/leave_tracks.h.
    void LeaveTracks(const TrailStyle& style, float old_x, float old_y);
    // The same, when a print is due, a print ages out or the step is heard.
    [[gnu::noinline]] void LeaveTracksNow(const TrailStyle& style, bool print_due, bool heard);
    // The trail, oldest first, fading out over each print's last five seconds.
    void DrawTrail(const Cells& cells) const;
};

class Animal : public Charcter {
public:
    virtual int32_t Score() const = 0;

    int32_t footprint_kind;
    bool enemy;

protected:
    Animal(float radius_, float x_, float y_, int32_t kind, bool enemy_)
        : Charcter(radius_, x_, y_), footprint_kind(kind), enemy(enemy_) {}
};

// Unit vector of a direction code; any other code stands still. Read from a table: a chicken's
// facing is drawn at random, and branches on it would be mispredicted every other time.
inline float DirectionX(int32_t direction) {
    static constexpr float kX[4] = {0.0f, -1.0f, 0.0f, 1.0f};
    return static_cast<uint32_t>(direction) < 4 ? kX[direction] : 0.0f;
}
inline float DirectionY(int32_t direction) {
    static constexpr float kY[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
    return static_cast<uint32_t>(direction) < 4 ? kY[direction] : 0.0f;
}
// The facing drawn by a random turn, RandomUpTo(3) = 0..3 giving down, left, right, up.
int32_t RandomTurnDirection();
