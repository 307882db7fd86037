// SPDX-License-Identifier: MIT
#include "creatures/assertion.h"

#include <cstdio>
#include <cstdlib>

void AssertionFailed(const char* source, const char* condition) {
    std::fprintf(stderr, "%s: assertion failed: %s\n", source, condition);
    std::abort();
}
