#include "app/accessibility.h"

#include <algorithm>
#include <array>

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "game/state.h"
#include "platform/kit.h"

bool g_step_captions = false;
bool g_positional_steps = false;

namespace {

constexpr int32_t kCaptionMs = 1000;
constexpr int kSlots = 4;  // you, prey, predators, catches and hits
constexpr int kFontSize = 15;

struct Caption {
    const char* text = nullptr;
    int32_t at = 0;  // g_now when its sound played
};

std::array<Caption, kSlots> g_captions;
int g_caption_font = -1;

struct Told {
    const int* sound;
    int slot;
    const char* text;
};

// What each sound tells, no more: the kind of step and the ground, never a direction.
const Told kTold[] = {
    {&g_player_snow_sound, 0, "you: snow"},
    {&g_player_soil_sound, 0, "you: soil"},
    {&g_animal_snow_s_sound, 1, "small prey: snow"},
    {&g_animal_soil_s_sound, 1, "small prey: soil"},
    {&g_animal_snow_sound, 1, "prey: snow"},
    {&g_animal_soil_sound, 1, "prey: soil"},
    {&g_animal_snow_l_sound, 1, "large prey: snow"},
    {&g_animal_soil_l_sound, 1, "large prey: soil"},
    {&g_enemy_snow_sound, 2, "predator: snow"},
    {&g_enemy_soil_sound, 2, "predator: soil"},
    {&g_catch_sound, 3, "catch"},
    {&g_miss_sound, 3, "hit: stunned"},
};

}  // namespace

void NoteSoundPlayed(int sound) {
    for (const Told& t : kTold)
        if (*t.sound == sound && sound >= 0) {
            g_captions[static_cast<size_t>(t.slot)] = {t.text, g_now};
            return;
        }
}

void StepCaptionsFrame() {
    if (KeyInputData::Instance().IsTriggered(key::c)) {
        g_step_captions = !g_step_captions;
        ForgetCaptions();
    }
    if (!g_step_captions) return;
    bool any = false;
    for (const Caption& c : g_captions) any = any || (c.text && g_now - c.at < kCaptionMs);
    if (!any) return;
    if (g_caption_font < 0) g_caption_font = CreateFontToHandle(kFontFace, kFontSize, 2);
    // A dark band along the play field's bottom edge, one place per kind of sound.
    SetDrawTarget(kBackBuffer);
    SetBlend(BlendMode::alpha, 160);
    DrawTriangle(30, 544, 530, 544, 30, 570, 0, true);
    DrawTriangle(530, 544, 530, 570, 30, 570, 0, true);
    SetBlend(BlendMode::none, 255);
    for (int i = 0; i < kSlots; ++i) {
        const Caption& c = g_captions[static_cast<size_t>(i)];
        if (!c.text || !(g_now - c.at < kCaptionMs)) continue;
        DrawTextFormatted(36 + i * 125, 549, MakeColor(255, 255, 255), g_caption_font, "%s",
                          c.text);
    }
}

int StepPan(float dx) {
    return static_cast<int>(std::clamp(dx / 3.0f, -100.0f, 100.0f));
}

void ForgetCaptions() {
    g_captions.fill({});
}
