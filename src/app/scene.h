// SPDX-License-Identifier: MIT
// Which scene receives the next frame, and the best score known in this run.
#pragma once

#include <cstdint>

enum class Scene : int32_t { title = 0, how_to_play = 1, result = 2, game = 3, options = 4 };

// Written by EnterTitle, UpdateTitle, FinishGame and EnterOptions only.
extern Scene g_scene;
extern int32_t g_high_score;  // never goes down within a run
