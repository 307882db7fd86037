// SPDX-License-Identifier: MIT
// Gamepads through SDL_GameController, plugged in and out while the game runs. A pad plays as
// the keyboard: d-pad and left stick walk like the arrow keys, A is Z, B is X, Y is T, Back is
// H and Esc (held, it quits), Start is Enter and P (P pauses a game; Enter acts on the other
// screens).
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_owned.h"

class Gamepads {
public:
    // Past this the left stick walks: about 25 % of its travel.
    static constexpr int kDeadZone = 8192;

    // Mappings from SDL's own database plus `mapping_file` when it exists; opens the pads that
    // are already there. Without the subsystem every call does nothing. `in_background`: the
    // pads play while another window has the focus, as the game runs on then.
    void Open(const std::string& mapping_file, bool in_background);
    void Close();
    void Event(const SDL_Event& event);
    // Sets the keys that the pads hold down now; never clears one.
    void AddKeys(unsigned char table[256]) const;
    int Count() const { return static_cast<int>(pads_.size()); }

    // The mappings of a gamepad database file, read bounded in bytes and lines.
    void AddMappings(const std::string& path);

private:
    void Add(int device_index);

    bool open_ = false;
    std::vector<GameControllerPtr> pads_;
};
