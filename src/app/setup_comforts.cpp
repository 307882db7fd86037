// SPDX-License-Identifier: MIT
#include "app/setup_comforts.h"

#include <cstdio>
#include <string>

#include "app/accessibility.h"
#include "platform/kit.h"

namespace {

std::string g_path;  // "" when there is no config folder
Settings g_file;     // as read (defaults where it could not be)
Settings g_run;      // as this run started, the switches applied

}  // namespace

void SetUpComforts(const RunOptions& options) {
    // Somebody's recording, the bot or a script pressing C or F11 is not the player choosing.
    SetSettingsSaving(options.players_game);
    const std::string folder = ConfigFolder();
    g_path = folder.empty() ? "" : folder + "/settings.ini";
    g_file = Settings{};
    if (!g_path.empty()) {
        const std::string complaint = LoadSettings(g_path, g_file);
        if (!complaint.empty()) std::fprintf(stderr, "frostmere: %s\n", complaint.c_str());
        SetGamepadMappings((folder + "/gamecontrollerdb.txt").c_str());
    }
    g_run = g_file;
    if (options.fullscreen >= 0) g_run.fullscreen = options.fullscreen == 1;
    if (options.music_volume >= 0) g_run.music_volume = options.music_volume;
    if (options.effects_volume >= 0) g_run.effects_volume = options.effects_volume;
    if (options.mute) g_run.mute = true;

    SetStartFullscreen(g_run.fullscreen);
    SetStartWindowSize(g_run.window_width, g_run.window_height);
    SetVolumes(g_run.music_volume, g_run.effects_volume);
    SetMute(g_run.mute);
    SetPauseOnFocusLoss(g_run.pause_on_focus_loss);
    g_step_captions = g_run.step_captions;
    g_positional_steps = g_run.positional_steps;
}

void KeepComforts() {
    if (g_path.empty()) return;
    Settings now = g_run;
    now.fullscreen = KitFullscreen();
    KitWindowSize(&now.window_width, &now.window_height);
    now.mute = KitMuted();
    now.step_captions = g_step_captions;
    // Only what changed during the run is the player's new choice; a switch is not saved.
    Settings keep = g_file;
    if (now.fullscreen != g_run.fullscreen) keep.fullscreen = now.fullscreen;
    if (now.window_width != g_run.window_width || now.window_height != g_run.window_height) {
        keep.window_width = now.window_width;
        keep.window_height = now.window_height;
    }
    if (now.mute != g_run.mute) keep.mute = now.mute;
    // Captions turned on for a silent machine are this run's, not the player's choice.
    const bool captions_at_start = g_run.step_captions || CaptionsFromSilence();
    if (now.step_captions != captions_at_start) keep.step_captions = now.step_captions;
    if (keep == g_file) return;
    const std::string error = SaveSettings(g_path, keep);
    if (!error.empty()) std::fprintf(stderr, "frostmere: settings not saved: %s\n", error.c_str());
}

Settings CurrentComforts() {
    Settings now = g_run;
    now.fullscreen = KitFullscreen();
    now.mute = KitMuted();
    now.step_captions = g_step_captions;
    now.positional_steps = g_positional_steps;
    return now;
}

void KeepOptions(const Settings& before, const Settings& after) {
    const Settings file_before = g_file;
    // Only what the player changed here: a switch of this run stays out of the file.
    auto take = [&](auto Settings::*field) {
        if (before.*field == after.*field) return;
        g_file.*field = after.*field;
        g_run.*field = after.*field;
    };
    take(&Settings::music_volume);
    take(&Settings::effects_volume);
    take(&Settings::mute);
    take(&Settings::fullscreen);
    take(&Settings::step_captions);
    take(&Settings::positional_steps);
    take(&Settings::pause_on_focus_loss);
    if (g_path.empty() || g_file == file_before) return;
    const std::string error = SaveSettings(g_path, g_file);
    if (!error.empty()) std::fprintf(stderr, "frostmere: settings not saved: %s\n", error.c_str());
}

const Settings& FileSettings() {
    return g_file;
}
const Settings& RunSettings() {
    return g_run;
}
