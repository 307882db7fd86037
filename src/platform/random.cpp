// SPDX-License-Identifier: MIT
#include "platform/random.h"

namespace {
constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7fffffffu;
}  // namespace

void KitRandom::Seed(uint32_t seed) {
    // The 1998 seeding: two steps of a 69069 LCG per word, upper halves only.
    for (auto& word : state_) {
        word = seed & 0xffff0000u;
        seed = 69069u * seed + 1u;
        word |= (seed & 0xffff0000u) >> 16;
        seed = 69069u * seed + 1u;
    }
    // Marks every word as used, so the next draw renews the block first.
    index_ = kN;
}

uint32_t KitRandom::Next() {
    if (index_ >= kN) {
        for (int i = 0; i < kN; ++i) {
            uint32_t y = (state_[i] & kUpper) | (state_[(i + 1) % kN] & kLower);
            // Renewed in place, in rising order: from i = 227 the index i + kM wraps to 0, a word
            // this pass has already replaced.
            state_[i] = state_[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
        }
        index_ = 0;
    }
    uint32_t y = state_[index_++];
    // Tempers a copy; state_ keeps the untempered word for the next renewal.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}
