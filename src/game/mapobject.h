// SPDX-License-Identifier: MIT
// Trees, stones and pipes block movers and hide prey; bare-soil patches break every trail.
#pragma once

#include <array>
#include <cstdint>

class MapObject {
public:
    MapObject(float radius_, float x_, float y_) : radius(radius_), x(x_), y(y_) {}
    virtual ~MapObject() = default;
    virtual void Draw() const = 0;

    float radius;  // solid: blocking radius; soil patch: patch radius
    float x;
    float y;
};

class MapTree final : public MapObject {
public:
    static constexpr float kRadius = 25.0f;
    MapTree(float x_, float y_) : MapObject(kRadius, x_, y_) {}
    void Draw() const override;
};

class Stone final : public MapObject {
public:
    static constexpr float kRadius = 16.0f;
    Stone(float x_, float y_) : MapObject(kRadius, x_, y_) {}
    void Draw() const override;
};

class Pipe final : public MapObject {
public:
    static constexpr float kRadius = 32.5f;
    Pipe(float x_, float y_) : MapObject(kRadius, x_, y_) {}
    void Draw() const override;
};

class Unsnow final : public MapObject {
public:
    Unsnow(float radius_, float x_, float y_) : MapObject(radius_, x_, y_) {}
    void Draw() const override;
};

// A lump of old snow lying on a patch: its centre's offset from the patch's centre and which
// of the four lump pictures it is. Drawn unscaled, so a lump is one size on every patch.
struct SnowClump {
    float dx, dy;
    int cell;
};
constexpr int kMaxSnowClumps = 8;
struct SnowClumps {
    int count = 0;
    std::array<SnowClump, kMaxSnowClumps> at{};
};
// The lumps on a patch of `radius` at (x, y): more on a larger patch, none on the smallest,
// all well inside the melt line. Placed from the patch alone (never the game's random numbers),
// so every frame and every game shows the same ones.
SnowClumps SnowClumpsOn(float radius, float x, float y);

// Two circles meet when the squared distance (single precision, the y term first) is at most
// the squared reach (the radii summed and squared in double). Touching counts.
// Inline: every mover asks it several times a frame.
inline bool WithinReach(float ax, float ay, float bx, float by, double reach) {
    const float dy = ay - by;
    const float dx = ax - bx;
    const float distance2 = dy * dy + dx * dx;
    return reach * reach >= static_cast<double>(distance2);
}

// A mover's last question to the map and its answer. An animal hiding in a feature asks the
// same ones frame after frame; the answer stands for as long as the grid that gave it.
struct MapMemo {
    uint64_t grid = 0;  // the serial of the grid that answered; 0: nothing kept
    float question[5] = {};
    int32_t answer = -1;

    // The same question (compared as numbers: a NaN is never the same) of the same grid.
    bool Holds(uint64_t serial, float a, float b, float c, float d, float e) const {
        return grid == serial && question[0] == a && question[1] == b && question[2] == c &&
               question[3] == d && question[4] == e;
    }
    void Keep(uint64_t serial, float a, float b, float c, float d, float e, int32_t reply) {
        grid = serial;
        question[0] = a;
        question[1] = b;
        question[2] = c;
        question[3] = d;
        question[4] = e;
        answer = reply;
    }
};

// The blocking rule: the first feature of g_objects that a mover of radius r standing at
// (cx, cy) would touch, or nullptr.
const MapObject* FindBlocker(float cx, float cy, float r);
// The same, passing over every feature centred on (skip_x, skip_y): a prey leaving its hiding
// place does not slip straight back into it.
const MapObject* FindBlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y);
const MapObject* FindBlockerApartFrom(float cx, float cy, float r, float skip_x, float skip_y,
                                      MapMemo& memo);
inline bool IsBlocked(float cx, float cy, float r) {
    return FindBlocker(cx, cy, r) != nullptr;
}
// Whether one feature blocks a mover of radius r at (cx, cy).
bool Blocks(const MapObject& feature, float cx, float cy, float r);

// The soil rule: (px, py) lies inside some patch of g_unsnows, the rim included.
bool IsOnSoil(float px, float py);
bool IsOnSoil(float px, float py, MapMemo& memo);
