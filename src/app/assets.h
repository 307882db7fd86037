// SPDX-License-Identifier: MIT
// Every image, font and sound of the game, held as kit handles for the whole run.
// Every handle starts at -1 ("not loaded"); a failed load leaves it there.
#pragma once

#include <array>

using Cells = std::array<int, 4>;  // one handle per direction cell: 0 up, 1 left, 2 down, 3 right

extern bool g_assets_loaded;

// Images.
extern int g_playfield_image;  // the 500 x 500 off-screen image the world is drawn into
extern int g_gameback_image;
extern int g_ui_image;
extern int g_map_image;
extern int g_result_ui_image;
extern int g_how_to_play_image;
extern int g_title_image;
extern int g_options_image;  // loaded when the options screen first opens
// In a page only: its keys, drawn over the title's and the frame's key lines, at these places.
extern int g_page_title_keys_image;
extern int g_page_frame_keys_image;
constexpr int kPageTitleKeysX = 240, kPageTitleKeysY = 548;
constexpr int kPageFrameKeysX = 330, kPageFrameKeysY = 576;
extern Cells g_player_cells;
// Footprint cells by footprint kind: 0 player, 1 chicken, 2 rabbit, 3 mouse, 4 deer, 5 snake,
// 6 wolf.
extern std::array<Cells, 7> g_footprint_cells;
// A review's animal pictures by footprint kind (1..6; 0 stays -1), made on its first need.
extern std::array<Cells, 7> g_review_animal_cells;
extern int g_tree_image;
extern int g_pipe_image;
extern int g_stone_image;
extern int g_unsnow_image;
constexpr int kSnowClumpCell = 32;  // image/snow_clumps.png: four lumps in a row
extern Cells g_snow_clump_cells;

// Fonts.
extern const char* const kFontFace;
extern int g_hud_font_50;
extern int g_hud_font_25;
extern int g_result_font_50;  // the result fonts are made by the first time-up
extern int g_result_font_130;
extern int g_result_font_70;
extern int g_daily_font;    // the daily hunt's lines, made on first need
extern int g_review_font;   // a review's bar, made on first need
extern int g_notice_font;   // the title's notices, made on first need
extern int g_options_font;  // the options screen's values, made on first need

// Sounds.
extern int g_play_music;
extern int g_animal_soil_sound;
extern int g_animal_soil_s_sound;
extern int g_animal_soil_l_sound;
extern int g_animal_snow_sound;
extern int g_animal_snow_s_sound;
extern int g_animal_snow_l_sound;
extern int g_enemy_snow_sound;
extern int g_enemy_soil_sound;
extern int g_player_soil_sound;
extern int g_player_snow_sound;
extern int g_cancel_sound;
extern int g_catch_sound;
extern int g_decision_sound;
extern int g_miss_sound;
extern int g_title_music;   // loaded by the first title entry
extern int g_result_music;  // loaded by the first time-up

// Loads the start-up set once; later calls return at once.
void LoadAssets();
// What only a review draws, loaded by the first review.
void LoadReviewAssets();
// Every handle back to -1 and the flag to false: a fresh run in tests.
void ForgetAssets();
