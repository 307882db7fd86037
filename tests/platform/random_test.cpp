// SPDX-License-Identifier: MIT
#include "platform/random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// An independent reference: the 1998 seeding written out again, its state handed to the
// standard library's MT19937 (which reads a raw state from a stream).
std::mt19937 Reference(uint32_t seed) {
    std::ostringstream state;
    // Each state word takes two steps of the 32-bit generator: the high half of the first value
    // stays on top, the high half of the second becomes the low 16 bits.
    for (int i = 0; i < 624; ++i) {
        uint32_t word = seed & 0xffff0000u;
        seed = seed * 69069u + 1u;
        word |= seed >> 16;
        seed = seed * 69069u + 1u;
        state << word << ' ';
    }
    // The last number is the read position. At 624 the whole block counts as used, so the engine
    // generates a new one before its first output.
    state << 624;
    std::mt19937 engine;
    std::istringstream in(state.str());
    in >> engine;
    return engine;
}

TEST(KitRandom, MatchesTheReferenceForSeveralSeeds) {
    for (uint32_t seed : {0u, 1u, 4357u, 5498513u, 0xffffffffu, 123456789u}) {
        KitRandom kit(seed);
        std::mt19937 ref = Reference(seed);
        // 2000 outputs run through several blocks of 624, so block generation is checked as well
        // as seeding.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(kit.Next(), ref()) << "seed " << seed << " #" << i;
    }
}

TEST(KitRandom, KnownFirstOutputsOfTheOriginalSeeding) {
    // Computed by a separate script of the 1998 generator.
    KitRandom kit(4357);
    EXPECT_EQ(kit.Next(), 2867219139u);
    EXPECT_EQ(kit.Next(), 1585203162u);
    EXPECT_EQ(kit.Next(), 3113124129u);
    KitRandom map(5498513);
    EXPECT_EQ(map.Next(), 2904953913u);
    EXPECT_EQ(map.Next(), 508973396u);
    EXPECT_EQ(map.Next(), 2549104802u);
}

TEST(KitRandom, UpToScalesTheOutputWithoutModulo) {
    // Both start from one seed, and UpTo must use exactly one output per call, even for 0, or copy
    // falls out of step.
    KitRandom kit(5498513), copy(5498513);
    for (int32_t n : {0, 3, 99, 300, 3750}) {
        const uint32_t raw = copy.Next();
        const int32_t got = kit.UpTo(n);
        // With n = 3, a raw 0x80000000 gives 2.
        EXPECT_EQ(got, static_cast<int32_t>((uint64_t{raw} * (uint64_t(n) + 1)) >> 32));
        EXPECT_GE(got, 0);
        EXPECT_LE(got, n);
    }
}

TEST(KitRandom, ReseedingRestartsTheSequence) {
    KitRandom kit(77);
    const uint32_t first = kit.Next();
    kit.Next();
    kit.Seed(77);
    EXPECT_EQ(kit.Next(), first);
}

}  // namespace
