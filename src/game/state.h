// SPDX-License-Identifier: MIT
// The state of the game in progress: plain globals, each with its fixed writers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "creatures/charcter.h"
#include "creatures/player.h"
#include "game/clock.h"
#include "game/mapobject.h"

extern int32_t g_now;       // clock of the current play frame; set by the scene loop only
extern int32_t g_end_time;  // the game ends once this is less than g_now
extern int32_t g_score;     // may go negative
extern std::array<int32_t, 7> g_catch_counts;  // by footprint kind
extern bool g_stunned;
extern int32_t g_stun_end;
extern int32_t g_camera_x;  // world x + g_camera_x = x in the play-field image
extern int32_t g_camera_y;

extern Player g_player;
extern std::vector<std::unique_ptr<Animal>> g_animals;     // 50 prey, then 6 predators
extern std::vector<std::unique_ptr<MapObject>> g_objects;  // trees, stones and pipes
extern std::vector<std::unique_ptr<Unsnow>> g_unsnows;     // bare-soil patches
extern std::vector<Footprint> g_footprints;                // prints left by caught animals

// Every global back to its program-start value (tests).
void ResetGameState();
