// SPDX-License-Identifier: MIT
#include "app/say.h"

#include <cstdio>

// Adds the program's name and the line break, so `line` brings neither.
void SayOnStandardError(const std::string& line) {
    std::fprintf(stderr, "frostmere: %s\n", line.c_str());
}
