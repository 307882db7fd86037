// SPDX-License-Identifier: MIT
// The program's exit codes, as --help lists them.
#pragma once

#include "platform/kit.h"  // kExitNoDisplay (5): the kit ends a window run with no display

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;          // bad command line, or a file on it that cannot be used
constexpr int kExitBadRecording = 3;   // a recording that fails its checks
constexpr int kExitReplayDiffers = 4;  // a playback that went astray or ended otherwise
constexpr int kExitOtherRules = 6;     // a recording made by another version of the rules
constexpr int kExitErrorBox = 255;     // the entry's -1, after the error box
