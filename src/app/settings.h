// SPDX-License-Identifier: MIT
// The player's settings: $XDG_CONFIG_HOME/frostmere/settings.ini (else ~/.config/frostmere/).
// What cannot be read keeps its default; nothing in the file can stop the game.
#pragma once

#include <string>

struct Settings {
    bool fullscreen = false;
    int window_width = 800;
    int window_height = 600;
    int music_volume = 100;  // 0..100
    int effects_volume = 100;
    bool mute = false;
    bool pause_on_focus_loss = false;
    bool step_captions = false;
    bool positional_steps = false;
    std::string board_url;           // "" : no board, and never a network connection
    std::string board_name;          // "" : sent as "anonymous"
    bool board_send_always = false;  // send every daily hunt without U

    bool operator==(const Settings&) const = default;
};

// A board's address as the settings and --board take it: http:// or https://, printable, no
// blanks, at most 200 characters.
bool ValidBoardUrl(const std::string& url);
// A name on a board: 1 to 24 characters of printable UTF-8.
bool ValidBoardName(const std::string& name);

// The game's config folder, or "" when neither XDG_CONFIG_HOME nor HOME gives an absolute one.
std::string ConfigFolder();

// Reads `path` into `settings` (which holds the defaults to keep). Returns "" when the file was
// read whole or is missing, else one line saying what was left at its default and why.
std::string LoadSettings(const std::string& path, Settings& settings);
// The file's text for `settings`.
std::string FormatSettings(const Settings& settings);
// Writes the file atomically, making its folder; returns "" or why it failed. Writes nothing
// while saving is off.
std::string SaveSettings(const std::string& path, const Settings& settings);
// Only the player's own game in the window may change the player's settings: somebody's
// recording, the bot or a headless run pressing F11 or C leaves them alone. On by default.
void SetSettingsSaving(bool on);
bool SettingsSaving();
