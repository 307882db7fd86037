// SPDX-License-Identifier: MIT
// The version of the game's rules: raised only when a change makes the same inputs play another
// game (a recording or a hunt of one version means nothing to another). A change that leaves
// every stored recording's line as it was does not raise it.
#pragma once

#include <cstdint>

constexpr uint32_t kRulesVersion = 1;
