// SPDX-License-Identifier: MIT
#include "game/state_hash.h"

#include <cstring>
#include <deque>

#include "creatures/chiken.h"
#include "creatures/hiding_prey.h"
#include "creatures/predator.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {

// Folds the game state into one 64-bit FNV-1a value, so that two states can be compared by a
// single number. Hash feeds the globals, creatures, prints and map lists through Fnv, whose
// methods all end in Int. The order of those calls is part of the result: moving, adding or
// dropping one changes the hash of the same state.
class Fnv {
public:
    void Int(int64_t v) {
        // Little-endian bytes, whatever the machine, so stored hashes travel. A zero byte only
        // multiplies, and most values fit in 32 bits: their four high bytes are one multiply.
        const auto u = static_cast<uint64_t>(v);
        // 300 feeds the bytes 0x2c, 0x01, 0, 0, then one multiply stands for its four zero high
        // bytes, just as eight rounds would give. A negative value such as -1 sign-extends to all
        // ones and takes all eight rounds.
        const int bytes = (u >> 32) == 0 ? 4 : 8;
        for (int i = 0; i < bytes; ++i) {
            value_ ^= (u >> (8 * i)) & 0xffu;
            value_ *= kPrime;
        }
        if (bytes == 4) value_ *= kPrimeToTheFourth;
    }
    void Float(float f) {
        // The bits, as std::bit_cast would give them (the browser build's library lacks it).
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        // Unsigned, so the high half is zero and four bytes are fed. Comparing bits sets 0.0 and
        // -0.0 apart.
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
        // The length goes first, so a print moved from the end of one list to the start of the
        // next still changes the hash.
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
    void Walker(const AIWalker& w) {
        Float(w.speed);
        const HideMoveAI& ai = w.move_ai;
        Float(ai.hide_x);
        Float(ai.hide_y);
        Float(ai.target_x);
        Float(ai.target_y);
        Float(ai.flee_radius);
        Int(ai.hide_until);
        Int(ai.hide_duration);
        Int(static_cast<int32_t>(ai.mode));
    }
    // What each kind of animal has of its own: its mind and its pace.
    void Mind(const Animal& a) {
        if (const auto* c = dynamic_cast<const Chiken*>(&a)) {
            Float(c->speed);
            Int(c->next_turn_time);
        } else if (const auto* h = dynamic_cast<const HidingPrey*>(&a)) {
            Walker(h->walker);
        }
        // Tested apart from the chain above, so an animal matching both adds both sets of fields.
        if (const auto* p = dynamic_cast<const Predator*>(&a)) {
            Float(p->speed);
            Int(static_cast<int32_t>(p->mode));
            Int(p->chase_duration);
            Int(p->mode_until);
            Float(p->sight_radius);
        }
    }
    void Generator(const KitRandom& g) {
        for (uint32_t word : g.State()) Int(word);
        Int(g.Index());
    }
    uint64_t Value() const { return value_; }

private:
    static constexpr uint64_t kPrime = 0x100000001b3ull;
    // Unsigned products wrap modulo 2^64, so this equals four multiplies in a row.
    static constexpr uint64_t kPrimeToTheFourth = kPrime * kPrime * kPrime * kPrime;
    uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace

namespace {

// Without `whole`, the player's speed, the animals' minds and the generator are left out, and
// states differing only in those hash alike.
uint64_t Hash(bool whole) {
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
    if (whole) h.Float(g_player.speed);
    h.Int(static_cast<int64_t>(g_animals.size()));
    for (const auto& a : g_animals) {
        h.Int(a->footprint_kind);
        h.Int(a->enemy ? 1 : 0);
        h.Creature(*a);
        if (whole) h.Mind(*a);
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
    // The generator decides the coming draws, so games that look the same but would draw
    // differently get different hashes.
    if (whole) h.Generator(KitGenerator());
    return h.Value();
}

}  // namespace

uint64_t HashGameState() {
    return Hash(true);
}

uint64_t HashGameStateOfVersion1() {
    return Hash(false);
}
