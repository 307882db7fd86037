// SPDX-License-Identifier: MIT
// Checks for programming errors. They stay on in release builds: a broken invariant in the
// creatures' state machines is reported with its source and condition, then the program stops.
#pragma once

[[noreturn]] void AssertionFailed(const char* source, const char* condition);

#define CREATURE_ASSERT(source, condition) \
    ((condition) ? static_cast<void>(0) : AssertionFailed(source, #condition))
