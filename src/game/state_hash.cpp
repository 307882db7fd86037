// SPDX-License-Identifier: MIT
#include "game/state_hash.h"

#include <cstring>
#include <deque>

#include "game/state.h"

namespace {

class Fnv {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 0x100000001b3ull;
        }
    }
    void Int(int64_t v) {
        // Little-endian bytes, whatever the machine, so stored hashes travel.
        unsigned char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
        Bytes(b, sizeof b);
    }
    void Float(float f) {
        // The bits, as std::bit_cast would give them (the browser build's library lacks it).
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Int(bits);
    }
    void Print(const Footprint& p) {
        Int(p.expiry);
        Float(p.x);
        Float(p.y);
        Int(p.direction);
        Int(p.kind);
    }
    template <typename Prints>
    void Trail(const Prints& prints) {
        Int(static_cast<int64_t>(prints.size()));
        for (const Footprint& p : prints) Print(p);
    }
    void Creature(const Charcter& c) {
        Float(c.radius);
        Float(c.x);
        Float(c.y);
        Int(c.direction);
        Trail(c.trail);
    }
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace

uint64_t HashGameState() {
    Fnv h;
    h.Int(g_now);
    h.Int(g_end_time);
    h.Int(g_score);
    for (int32_t c : g_catch_counts) h.Int(c);
    h.Int(g_stunned ? 1 : 0);
    h.Int(g_stun_end);
    h.Int(g_camera_x);
    h.Int(g_camera_y);
    h.Creature(g_player);
    h.Int(static_cast<int64_t>(g_animals.size()));
    for (const auto& a : g_animals) {
        h.Int(a->footprint_kind);
        h.Int(a->enemy ? 1 : 0);
        h.Creature(*a);
    }
    h.Trail(g_footprints);
    h.Int(static_cast<int64_t>(g_objects.size()));
    for (const auto& f : g_objects) {
        h.Float(f->radius);
        h.Float(f->x);
        h.Float(f->y);
    }
    h.Int(static_cast<int64_t>(g_unsnows.size()));
    for (const auto& u : g_unsnows) {
        h.Float(u->radius);
        h.Float(u->x);
        h.Float(u->y);
    }
    return h.Value();
}
