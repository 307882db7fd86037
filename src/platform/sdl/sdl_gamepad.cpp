// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_gamepad.h"

#include <algorithm>
#include <cstdio>

namespace {

struct ButtonKey {
    SDL_GameControllerButton button;
    unsigned char key;  // PC scan code
};

constexpr ButtonKey kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0xC8},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0xD0},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0xCB}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0xCD},
    {SDL_CONTROLLER_BUTTON_A, 0x2C},         {SDL_CONTROLLER_BUTTON_B, 0x2D},
    {SDL_CONTROLLER_BUTTON_Y, 0x14},         {SDL_CONTROLLER_BUTTON_BACK, 0x23},
    {SDL_CONTROLLER_BUTTON_START, 0x1C},     {SDL_CONTROLLER_BUTTON_START, 0x19},
};
constexpr unsigned char kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD;

}  // namespace

void Gamepads::Open(const std::string& mapping_file, bool in_background) {
    Close();
    // SDL drops presses while no window of ours has the keyboard focus unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, in_background ? "1" : "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    open_ = true;
    if (!mapping_file.empty()) {
        // A missing file is the usual case; a bad one loses its own lines only.
        if (SDL_RWops* rw = SDL_RWFromFile(mapping_file.c_str(), "rb")) {
            if (SDL_GameControllerAddMappingsFromRW(rw, 1) < 0)
                std::fprintf(stderr, "frostmere: %s: %s\n", mapping_file.c_str(), SDL_GetError());
        }
    }
    // Pads already plugged in arrive as added events too; opening them here as well would
    // count them twice, so Event does the opening.
}

void Gamepads::Close() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    open_ = false;
}

void Gamepads::Add(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) return;
    if (std::find(pads_.begin(), pads_.end(), pad) != pads_.end()) {
        SDL_GameControllerClose(pad);  // opened before: SDL counted a second reference
        return;
    }
    pads_.push_back(pad);
}

void Gamepads::Event(const SDL_Event& e) {
    if (!open_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        Add(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which);
        auto it = std::find(pads_.begin(), pads_.end(), pad);
        if (pad && it != pads_.end()) {
            SDL_GameControllerClose(pad);
            pads_.erase(it);
        }
    }
}

void Gamepads::AddKeys(unsigned char table[256]) const {
    for (SDL_GameController* pad : pads_) {
        for (const ButtonKey& b : kButtons)
            if (SDL_GameControllerGetButton(pad, b.button)) table[b.key] = 1;
        const int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (x < -kDeadZone) table[kLeft] = 1;
        if (x > kDeadZone) table[kRight] = 1;
        if (y < -kDeadZone) table[kUp] = 1;
        if (y > kDeadZone) table[kDown] = 1;
    }
}
