// SPDX-License-Identifier: MIT
#include "screens/title.h"

#include <algorithm>
#include <string>

#include "app/accessibility.h"
#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "game/daily.h"
#include "game/daily_hunt.h"
#include "game/state.h"
#include "game/world.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "screens/daily_screens.h"
#include "screens/highscore.h"
#include "screens/options.h"

namespace {
int32_t g_game_length_ms = 120000;

// The title's one notice (no sound device), white on a dark box in the top left corner, as the
// mute notice is in the top right.
void DrawTitleNotice(const char* text) {
    if (g_notice_font == -1) g_notice_font = CreateFontToHandle(kFontFace, 20, 2);
    // The font is fixed pitch: half an em for each ASCII character.
    const int width = static_cast<int>(std::char_traits<char>::length(text)) * 10;
    SetBlend(BlendMode::alpha, 170);
    DrawTriangle(6, 6, width + 26, 6, 6, 38, 0, true);
    DrawTriangle(width + 26, 6, width + 26, 38, 6, 38, 0, true);
    SetBlend(BlendMode::none, 255);
    DrawTextFormatted(16, 12, MakeColor(255, 255, 255), g_notice_font, "%s", text);
}
}  // namespace

void SetGameLengthMs(int32_t ms) {
    g_game_length_ms = ms;
}

void EnterTitle() {
    if (g_title_music == -1) {
        g_title_music = LoadSound("sound/Frostmere.ogg", 3);
        MarkAsMusic(g_title_music);  // at the music volume, not the effects'
    }
    g_scene = Scene::title;
    if (IsSoundPlaying(g_title_music) == 0) PlaySoundHandle(g_title_music, PlayType::loop, false);
}

void StartGame(const std::string& daily_date) {
    // The kept game begins here, before the game's first clock read.
    replay::KeepGameFromHere();
    StopSound(g_title_music);
    SetSoundPosition(0, g_title_music);
    g_high_score = std::max(g_high_score, ReadHighScore());
    LoadAssets();
    g_catch_counts.fill(0);
    g_end_time = ClockAdd(NowMs(), g_game_length_ms);
    // Nothing of a stun in the last game: a kept game is checked alone, from a fresh start.
    g_stunned = false;
    g_stun_end = -1;
    g_score = 0;
    g_daily_date = daily_date;
    if (!daily_date.empty()) UseRandomValueOnce(DailyRandom(daily_date));
    GenerateWorld();
    // A recording holds the day's value, not the day: the day is found from the value.
    if (replay::CurrentMode() == replay::Mode::playing)
        g_daily_date = FindDailyDate(LastSystemRandomValue());
    SpawnAnimals();
    PlaySoundHandle(g_play_music, PlayType::once, true);
    g_scene = Scene::game;
    PlaySoundHandle(g_decision_sound, PlayType::once, true);
}

void UpdateTitle() {
    const KeyInputData& keys = KeyInputData::Instance();
    const bool start =
        keys.IsTriggered(key::z) || keys.IsTriggered(key::x) || keys.IsTriggered(key::enter);
    if (start) StartGame();
    const bool daily = !start && keys.IsTriggered(key::d);
    if (daily) StartGame(LocalDate());
    // A game that has just started keeps its scene and its music: the start wins over H.
    if (!start && !daily && keys.IsTriggered(key::h)) {
        g_scene = Scene::how_to_play;
        PlaySoundHandle(g_decision_sound, PlayType::once, true);
    } else if (!start && !daily && keys.IsTriggered(key::o)) {
        EnterOptions();
    }
    DrawImage(0, 0, g_title_image, true);
    DrawDailyTitleLine();
    if (!KitSoundDevice()) DrawTitleNotice(kNoSoundNotice);
    if (KitInBrowser()) DrawImage(kPageTitleKeysX, kPageTitleKeysY, g_page_title_keys_image, true);
}
