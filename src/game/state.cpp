// SPDX-License-Identifier: MIT
#include "game/state.h"

#include "game/daily_hunt.h"
#include "game/feature_grid.h"

// Defines the shared globals of one game; ResetGameState must give back the same values as these
// initialisers, so a new global needs a line in both places.
int32_t g_now = 0;
int32_t g_end_time = 0;
int32_t g_score = 0;
std::array<int32_t, 7> g_catch_counts{};
bool g_stunned = false;
int32_t g_stun_end = -1;
int32_t g_camera_x = 0;
int32_t g_camera_y = 0;

Player g_player;
std::vector<std::unique_ptr<Animal>> g_animals;
std::vector<std::unique_ptr<MapObject>> g_objects;
std::vector<std::unique_ptr<Unsnow>> g_unsnows;
std::vector<Footprint> g_footprints;

void ResetGameState() {
    g_now = 0;
    g_end_time = 0;
    g_score = 0;
    g_catch_counts.fill(0);
    g_stunned = false;
    g_stun_end = -1;
    g_camera_x = 0;
    g_camera_y = 0;
    g_player = Player();
    g_animals.clear();
    g_objects.clear();
    g_unsnows.clear();
    // The grids index g_objects and g_unsnows, so they go together with the lists just emptied.
    ForgetFeatureGrid();
    g_footprints.clear();
    g_daily_date.clear();
}
