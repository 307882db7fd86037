// SPDX-License-Identifier: MIT
// Sums and comparisons of the kit's millisecond clock. The clock is a 32-bit count that wraps
// after about 24.8 days, and a recording may hold any clock up to INT32_MAX: sums wrap with it
// (never a signed overflow) and two clock values are compared by their signed difference, so a
// game, a stun or a footprint that spans the wrap lasts as long as any other.
#pragma once

#include <cstdint>

inline int32_t ClockAdd(int32_t t, int32_t ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(ms));
}

// How far `a` lies after `b` (negative: before).
inline int32_t ClockDiff(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline bool ClockBefore(int32_t a, int32_t b) {
    return ClockDiff(a, b) < 0;
}

// A deadline is over once the clock is past it; -1 marks one that is over already.
inline bool ClockPassed(int32_t until, int32_t now) {
    return until == -1 || ClockBefore(until, now);
}
