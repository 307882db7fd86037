// SPDX-License-Identifier: MIT
// MT19937 with the seeding of its first published version, which the fixed map depends on.
#pragma once

#include <array>
#include <cstdint>

class KitRandom {
public:
    explicit KitRandom(uint32_t seed = 4357) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Next();
    // Uniform 0..n inclusive.
    int32_t UpTo(int32_t n) {
        return static_cast<int32_t>((uint64_t{Next()} * (static_cast<uint64_t>(n) + 1)) >> 32);
    }
    const std::array<uint32_t, 624>& State() const { return state_; }
    int Index() const { return index_; }

private:
    std::array<uint32_t, 624> state_{};
    int index_ = 624;
};
