// SPDX-License-Identifier: MIT
#include "app/accessibility.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "game/state.h"
#include "platform/kit.h"
#include "platform/notice.h"

bool g_step_captions = false;
bool g_positional_steps = false;

namespace {

constexpr int32_t kCaptionMs = 1000;
constexpr int kColumns = 4;  // 125 pixels each across the 500-pixel field
constexpr int kRowHeight = 18;
constexpr int kFontSize = 15;

struct Told {
    const int* sound;
    const char* text;
};

// What each sound tells, no more: the kind of step and the ground, never a direction.
const Told kTold[] = {
    {&g_player_snow_sound, "you: snow"},
    {&g_player_soil_sound, "you: soil"},
    {&g_animal_snow_s_sound, "small prey: snow"},
    {&g_animal_soil_s_sound, "small prey: soil"},
    {&g_animal_snow_sound, "prey: snow"},
    {&g_animal_soil_sound, "prey: soil"},
    {&g_animal_snow_l_sound, "large prey: snow"},
    {&g_animal_soil_l_sound, "large prey: soil"},
    {&g_enemy_snow_sound, "predator: snow"},
    {&g_enemy_soil_sound, "predator: soil"},
    {&g_catch_sound, "catch"},
    {&g_miss_sound, "hit: stunned"},
};
constexpr size_t kKinds = std::size(kTold);

// g_now when each kind last sounded; -1: not since the captions went on.
std::array<int32_t, kKinds> g_heard = [] {
    std::array<int32_t, kKinds> none;
    none.fill(-1);
    return none;
}();
int g_caption_font = -1;
bool g_from_silence = false;

bool Showing(size_t i) {
    return g_heard[i] >= 0 && g_now - g_heard[i] < kCaptionMs;
}

}  // namespace

void NoteSoundAsked(const int& sound) {
    for (size_t i = 0; i < kKinds; ++i)
        if (kTold[i].sound == &sound) g_heard[i] = g_now;
}

void CaptionsForSilence() {
    Notice(kNoSoundNotice);
    g_step_captions = true;
    g_from_silence = true;
}

bool CaptionsFromSilence() {
    return g_from_silence;
}

void StepCaptionsFrame() {
    if (KeyInputData::Instance().IsTriggered(key::c)) {
        g_step_captions = !g_step_captions;
        ForgetCaptions();
    }
    if (!g_step_captions) return;
    int count = 0;
    for (size_t i = 0; i < kKinds; ++i) count += Showing(i);
    if (count == 0) return;
    if (g_caption_font < 0) g_caption_font = CreateFontToHandle(kFontFace, kFontSize, 2);
    // A dark band along the play field's bottom edge, as tall as the captions need, in a fixed
    // order so that a caption does not jump about while it shows.
    const int rows = (count + kColumns - 1) / kColumns;
    const int top = 570 - rows * kRowHeight - 6;
    SetDrawTarget(kBackBuffer);
    SetBlend(BlendMode::alpha, 160);
    DrawTriangle(30, top, 530, top, 30, 570, 0, true);
    DrawTriangle(530, top, 530, 570, 30, 570, 0, true);
    SetBlend(BlendMode::none, 255);
    int n = 0;
    for (size_t i = 0; i < kKinds; ++i) {
        if (!Showing(i)) continue;
        DrawTextFormatted(36 + (n % kColumns) * 125, top + 4 + (n / kColumns) * kRowHeight,
                          MakeColor(255, 255, 255), g_caption_font, "%s", kTold[i].text);
        ++n;
    }
}

int StepPan(float dx) {
    return static_cast<int>(std::clamp(dx / 3.0f, -100.0f, 100.0f));
}

void ForgetCaptions() {
    g_heard.fill(-1);
}

void ResetAccessibility() {
    g_step_captions = false;
    g_positional_steps = false;
    g_caption_font = -1;
    g_from_silence = false;
    ForgetCaptions();
}
