// SPDX-License-Identifier: MIT
#include "screens/options.h"

#include <algorithm>
#include <initializer_list>

#include "app/accessibility.h"
#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "app/setup_comforts.h"
#include "platform/kit.h"
#include "screens/title.h"

namespace {

// The order matters: a row's value is its place down the panel, the two volumes stay first so that
// `g_row > effects` means a switch, and kRows stays last because it is the count used for drawing
// and wrapping.
enum Row { music, effects, mute, fullscreen, captions, positional, focus_pause, kRows };
// The rows of image/options.png (kOptionRows in the picture generator).
constexpr int kRowTop = 104, kRowStep = 34;
// A volume's track runs from x 560 to 720, and a switch's on/off text starts at the same 560.
constexpr int kValueX = 560, kTrackWidth = 160;

int g_row = music;

bool Any(std::initializer_list<int> codes) {
    const KeyInputData& keys = KeyInputData::Instance();
    return std::any_of(codes.begin(), codes.end(), [&](int c) { return keys.IsTriggered(c); });
}

// The row's setting moved by `step` (-1 left, +1 right; 0 toggles a switch).
void Change(Settings& s, int row, int step) {
    // Left and Right set a switch rather than flip it: Right on one that is already on leaves the
    // settings equal, and UpdateOptions then applies and saves nothing.
    auto flip = [step](bool& on) { on = step == 0 ? !on : step > 0; };
    switch (row) {
        case music:
            // The clamp also covers values that are not tens: 95 goes up to 100, and the next step
            // down gives 90.
            s.music_volume = std::clamp(s.music_volume + step * 10, 0, 100);
            break;
        case effects:
            s.effects_volume = std::clamp(s.effects_volume + step * 10, 0, 100);
            break;
        case mute:
            flip(s.mute);
            break;
        case fullscreen:
            flip(s.fullscreen);
            break;
        case captions:
            flip(s.step_captions);
            break;
        case positional:
            flip(s.positional_steps);
            break;
        case focus_pause:
            flip(s.pause_on_focus_loss);
            break;
        default:
            break;
    }
}

// Everything that holds a setting during a run takes the new value at once.
void Apply(const Settings& s) {
    SetVolumes(s.music_volume, s.effects_volume);
    // Compared with the kit's state, not with the settings before the change, so the call is made
    // only when the two differ.
    if (s.mute != KitMuted()) SetMute(s.mute);
    if (s.fullscreen != KitFullscreen()) SetFullscreen(s.fullscreen);
    // Captions are forgotten only when their own setting changes, not at each volume step.
    if (s.step_captions != g_step_captions) {
        g_step_captions = s.step_captions;
        ForgetCaptions();
    }
    g_positional_steps = s.positional_steps;
    SetPauseOnFocusLoss(s.pause_on_focus_loss);
}

// Two triangles share the diagonal from top right to bottom left. The blend is left at none, so a
// caller that needs another must set it again afterwards.
void FillBox(int x1, int y1, int x2, int y2, unsigned colour, int opacity) {
    SetBlend(BlendMode::alpha, opacity);
    DrawTriangle(x1, y1, x2, y1, x1, y2, colour, true);
    DrawTriangle(x2, y1, x2, y2, x1, y2, colour, true);
    SetBlend(BlendMode::none, 255);
}

void DrawRows(const Settings& s) {
    if (g_options_font == -1) g_options_font = CreateFontToHandle(kFontFace, 18, 3);
    const unsigned ink = MakeColor(27, 42, 71);
    const unsigned blue = MakeColor(52, 96, 168);
    // The chosen row, lightly shaded across the panel.
    const int top = kRowTop + g_row * kRowStep;
    // The shade stops two pixels short of the next row: row 0 covers 104 to 136 and row 1 starts
    // at 138.
    FillBox(26, top, 774, top + kRowStep - 2, blue, 60);
    for (int row = 0; row < kRows; ++row) {
        const int y = kRowTop + row * kRowStep;
        if (row == music || row == effects) {
            const int value = row == music ? s.music_volume : s.effects_volume;
            const int mid = y + kRowStep / 2 - 1;
            FillBox(kValueX, mid - 3, kValueX + kTrackWidth, mid + 3, MakeColor(160, 178, 204),
                    255);
            // Multiplied before dividing, since the division is between integers: a volume of 70
            // fills 160 * 70 / 100 = 112 pixels, and the knob sits at that end.
            FillBox(kValueX, mid - 3, kValueX + kTrackWidth * value / 100, mid + 3, blue, 255);
            DrawCircle(kValueX + kTrackWidth * value / 100, mid, 7, blue, true, 1);
            DrawTextFormatted(kValueX + kTrackWidth + 16, y + 6, ink, g_options_font, "%3d", value);
            continue;
        }
        // The last branch takes whatever row is left, so a new switch needs its own test here as
        // well as a case in Change.
        const bool on = row == mute         ? s.mute
                        : row == fullscreen ? s.fullscreen
                        : row == captions   ? s.step_captions
                        : row == positional ? s.positional_steps
                                            : s.pause_on_focus_loss;
        DrawTextFormatted(kValueX, y + 6, on ? blue : ink, g_options_font, "%s",
                          on ? "on / オン" : "off / オフ");
    }
}

}  // namespace

void EnterOptions() {
    if (g_options_image == -1) g_options_image = LoadImageFile("image/options.png");
    g_row = music;
    g_scene = Scene::options;
    PlaySoundHandle(g_decision_sound, PlayType::once, true);
}

void UpdateOptions() {
    // Going back wins over the other keys of the frame: no row moves and no setting changes,
    // though the options picture is still drawn once more below.
    const bool back = Any({key::escape, key::x});
    if (back) {
        PlaySoundHandle(g_cancel_sound, PlayType::once, true);
        EnterTitle();
    }
    // Adding kRows - 1 steps back without a negative remainder: from row 0, (0 + 7 - 1) % 7 is 6,
    // the last row.
    if (!back && Any({key::up, key::w})) g_row = (g_row + kRows - 1) % kRows;
    if (!back && Any({key::down, key::s})) g_row = (g_row + 1) % kRows;
    // Outside the steps Change understands (-1, 0 and 1), so that 0 can mean a toggle.
    constexpr int kNoChange = 2;
    const int step = back                                           ? kNoChange
                     : Any({key::left, key::a})                     ? -1
                     : Any({key::right, key::d})                    ? 1
                     : Any({key::enter, key::z}) && g_row > effects ? 0
                                                                    : kNoChange;
    // Read each frame: M and F11 change the mute and the window here too.
    Settings now = CurrentComforts();
    if (step != kNoChange) {
        const Settings before = now;
        Change(now, g_row, step);
        // A volume already at its end, or a switch already set that way, is neither saved nor
        // sounded.
        if (!(now == before)) {
            Apply(now);
            KeepOptions(before, now);
            PlaySoundHandle(g_decision_sound, PlayType::once, true);
        }
    }
    DrawImage(0, 0, g_options_image, false);
    DrawRows(now);
}
