// SPDX-License-Identifier: MIT
#include "assets.h"

#include <string>
#include <utility>

#include "platform/kit.h"

// Says that LoadAssets has begun, not that each load succeeded; ForgetAssets clears it.
bool g_assets_loaded = false;

int g_playfield_image = -1;
int g_gameback_image = -1;
int g_ui_image = -1;
int g_map_image = -1;
int g_result_ui_image = -1;
int g_how_to_play_image = -1;
int g_options_image = -1;
int g_title_image = -1;
int g_page_title_keys_image = -1;
int g_page_frame_keys_image = -1;
Cells g_player_cells = {-1, -1, -1, -1};
// The outer index is the footprint kind and the inner one the direction, so [4][1] is the deer's
// print facing left.
std::array<Cells, 7> g_footprint_cells = {{{-1, -1, -1, -1},
                                           {-1, -1, -1, -1},
                                           {-1, -1, -1, -1},
                                           {-1, -1, -1, -1},
                                           {-1, -1, -1, -1},
                                           {-1, -1, -1, -1},
                                           {-1, -1, -1, -1}}};
std::array<Cells, 7> g_review_animal_cells = {{{-1, -1, -1, -1},
                                               {-1, -1, -1, -1},
                                               {-1, -1, -1, -1},
                                               {-1, -1, -1, -1},
                                               {-1, -1, -1, -1},
                                               {-1, -1, -1, -1},
                                               {-1, -1, -1, -1}}};
int g_tree_image = -1;
int g_pipe_image = -1;
int g_stone_image = -1;
int g_unsnow_image = -1;
Cells g_snow_clump_cells = {-1, -1, -1, -1};

const char* const kFontFace = "ＭＳ 明朝";
int g_hud_font_50 = -1;
int g_hud_font_25 = -1;
// LoadAssets makes none of the fonts from here to g_options_font. While one is -1 it has still to
// be made, which is what LoadReviewAssets tests for g_review_font.
int g_result_font_50 = -1;
int g_result_font_130 = -1;
int g_result_font_70 = -1;
int g_daily_font = -1;
int g_review_font = -1;
int g_notice_font = -1;
int g_options_font = -1;

int g_play_music = -1;
int g_animal_soil_sound = -1;
int g_animal_soil_s_sound = -1;
int g_animal_soil_l_sound = -1;
int g_animal_snow_sound = -1;
int g_animal_snow_s_sound = -1;
int g_animal_snow_l_sound = -1;
int g_enemy_snow_sound = -1;
int g_enemy_soil_sound = -1;
int g_player_soil_sound = -1;
int g_player_snow_sound = -1;
int g_cancel_sound = -1;
int g_catch_sound = -1;
int g_decision_sound = -1;
int g_miss_sound = -1;
int g_title_music = -1;
int g_result_music = -1;

namespace {
// Cuts a picture into four square cells, 4 across and 1 down, and has their handles written
// straight into the array, which is why Cells must hold four. A cell_size of 100 takes a strip 400
// wide and 100 high.
void Grid(const char* path, int cell_size, Cells& cells) {
    LoadImageGrid(path, 4, 4, 1, cell_size, cell_size, cells.data());
}
}  // namespace

// Each load goes through the kit, so the kit has to be started first: RunEntry calls this after
// KitInit and the archive settings.
void LoadAssets() {
    if (g_assets_loaded) return;
    // Set before the first load, so a file that fails is not tried again by a later call.
    g_assets_loaded = true;

    g_playfield_image = MakeOffscreenImage(500, 500, false);
    g_gameback_image = LoadImageFile("image/gameback.png");
    g_ui_image = LoadImageFile("image/UI/UI.png");
    g_map_image = LoadImageFile("image/map.png");
    g_result_ui_image = LoadImageFile("image/UI/result_UI.png");
    g_how_to_play_image = LoadImageFile("image/how_to_play.png");
    g_title_image = LoadImageFile("image/title.png");
    if (KitInBrowser()) {
        g_page_title_keys_image = LoadImageFile("image/UI/page_title_keys.png");
        g_page_frame_keys_image = LoadImageFile("image/UI/page_frame_keys.png");
    }

    Grid("image/player.png", 100, g_player_cells);
    // The index has to match the footprint kind, not the line's place in the list: chicken is kind
    // 1 though it loads after deer.
    Grid("image/footprint/player.png", 50, g_footprint_cells[0]);
    Grid("image/footprint/rabbit.png", 50, g_footprint_cells[2]);
    Grid("image/footprint/mouse.png", 50, g_footprint_cells[3]);
    Grid("image/footprint/deer.png", 50, g_footprint_cells[4]);
    Grid("image/footprint/chicken.png", 50, g_footprint_cells[1]);
    Grid("image/footprint/snake.png", 50, g_footprint_cells[5]);
    Grid("image/footprint/wolf.png", 50, g_footprint_cells[6]);

    g_tree_image = LoadImageFile("image/object/tree.png");
    g_pipe_image = LoadImageFile("image/object/pipe.png");
    g_stone_image = LoadImageFile("image/object/stone.png");
    g_unsnow_image = LoadImageFile("image/unsnow.png");

    g_hud_font_50 = CreateFontToHandle(kFontFace, 50, 2);
    g_hud_font_25 = CreateFontToHandle(kFontFace, 25, 3);

    g_play_music = LoadMusic("sound/in_the_snow.ogg");
    g_animal_soil_sound = LoadSound("sound/footstep_animal_soil.wav", 3);
    g_animal_soil_s_sound = LoadSound("sound/footstep_animal_soil_s.wav", 3);
    g_animal_soil_l_sound = LoadSound("sound/footstep_animal_soil_l.wav", 3);
    g_animal_snow_sound = LoadSound("sound/footstep_animal_snow.wav", 3);
    g_animal_snow_s_sound = LoadSound("sound/footstep_animal_snow_s.wav", 3);
    g_animal_snow_l_sound = LoadSound("sound/footstep_animal_snow_l.wav", 3);
    g_enemy_snow_sound = LoadSound("sound/footstep_enemy_snow.wav", 3);
    g_enemy_soil_sound = LoadSound("sound/footstep_enemy_soil.wav", 3);
    g_player_soil_sound = LoadSound("sound/footstep_player_soil.wav", 3);
    g_player_snow_sound = LoadSound("sound/footstep_player_snow.wav", 3);
    g_cancel_sound = LoadSound("sound/cancell.wav", 3);
    g_catch_sound = LoadSound("sound/catch.wav", 3);
    g_decision_sound = LoadSound("sound/decision.wav", 3);
    g_miss_sound = LoadSound("sound/miss.wav", 3);
    // Ours, after the rules' own list, which keeps its order.
    Grid("image/snow_clumps.png", kSnowClumpCell, g_snow_clump_cells);

    // A game can start a moment after the title shows: its pictures are decoded first (the
    // largest first), the rules and the result after them.
    for (const int image : {g_ui_image, g_gameback_image, g_unsnow_image}) DecodeImageSoon(image);
    // One handle per strip is passed, as its four cells were cut from the same file.
    for (const Cells& cells : g_footprint_cells) DecodeImageSoon(cells[0]);
    DecodeImageSoon(g_snow_clump_cells[0]);
    for (const int image :
         {g_tree_image, g_pipe_image, g_stone_image, g_player_cells[0], g_map_image})
        DecodeImageSoon(image);
}

namespace {
// Kept apart from g_assets_loaded so that LoadAssets can run without loading the review's animals,
// and a later review still loads them.
bool g_review_assets_loaded = false;
}  // namespace

void LoadReviewAssets() {
    // The exchange hands back the old flag and sets it in one step: the first call reads false and
    // goes on, later ones read true and return.
    if (std::exchange(g_review_assets_loaded, true)) return;
    constexpr int kCell = 40;
    // The order is that of the footprint kinds. Slot 0, the player, has no picture here, and the
    // loop starts at 1 so the null is never joined into a path.
    const char* const beasts[7] = {nullptr, "chicken", "rabbit", "mouse", "deer", "snake", "wolf"};
    // Kind 4 gives image/review/deer.png and fills g_review_animal_cells[4]. The joined string
    // lives until the call ends, so c_str() stays valid for it.
    for (int kind = 1; kind < 7; ++kind)
        LoadImageGrid((std::string("image/review/") + beasts[kind] + ".png").c_str(), 4, 4, 1,
                      kCell, kCell, g_review_animal_cells[static_cast<size_t>(kind)].data());
    // Tested on its own because g_review_font is a shared global: a font already made is kept
    // instead of its handle being overwritten.
    if (g_review_font == -1) g_review_font = CreateFontToHandle(kFontFace, 18, 3, kFontTypePlain);
}

// Resets variables and makes no kit call, so whatever the kit holds behind the old handles is not
// freed here.
void ForgetAssets() {
    // Both flags must fall with the handles; otherwise the next load would return at once and
    // leave the handles at -1.
    g_assets_loaded = false;
    g_review_assets_loaded = false;
    // Addresses are listed so that the loop can write to the globals. A new single handle needs
    // its own reset here, or it would carry an old number into the next run.
    for (int* h : {&g_playfield_image,     &g_gameback_image,    &g_ui_image,
                   &g_map_image,           &g_result_ui_image,   &g_how_to_play_image,
                   &g_title_image,         &g_tree_image,        &g_pipe_image,
                   &g_stone_image,         &g_unsnow_image,      &g_hud_font_50,
                   &g_hud_font_25,         &g_result_font_50,    &g_result_font_130,
                   &g_result_font_70,      &g_daily_font,        &g_review_font,
                   &g_notice_font,         &g_options_font,      &g_options_image,
                   &g_play_music,          &g_animal_soil_sound, &g_animal_soil_s_sound,
                   &g_animal_soil_l_sound, &g_animal_snow_sound, &g_animal_snow_s_sound,
                   &g_animal_snow_l_sound, &g_enemy_snow_sound,  &g_enemy_soil_sound,
                   &g_player_soil_sound,   &g_player_snow_sound, &g_cancel_sound,
                   &g_catch_sound,         &g_decision_sound,    &g_miss_sound,
                   &g_title_music,         &g_result_music})
        *h = -1;
    g_page_title_keys_image = g_page_frame_keys_image = -1;
    g_player_cells.fill(-1);
    g_snow_clump_cells.fill(-1);
    for (Cells& c : g_footprint_cells) c.fill(-1);
    for (Cells& c : g_review_animal_cells) c.fill(-1);
}
