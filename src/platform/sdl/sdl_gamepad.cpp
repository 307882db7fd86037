// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_gamepad.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/files/files.h"
#include "platform/keys.h"
#include "platform/notice.h"
#include "platform/web/web_frame.h"

namespace {

struct ButtonKey {
    SDL_GameControllerButton button;
    int code;  // the key it plays as
};

constexpr ButtonKey kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, key::up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, key::down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, key::left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, key::right},
    {SDL_CONTROLLER_BUTTON_A, key::z},
    {SDL_CONTROLLER_BUTTON_B, key::x},
    {SDL_CONTROLLER_BUTTON_Y, key::t},
    {SDL_CONTROLLER_BUTTON_BACK, key::h},
    // Held, it quits as Esc does; a page has nothing to quit to (page.js keeps Esc from the
    // game there too), so its Back is H alone.
    {SDL_CONTROLLER_BUTTON_BACK, web::kPage ? key::h : key::escape},
    {SDL_CONTROLLER_BUTTON_START, key::enter},
    {SDL_CONTROLLER_BUTTON_START, key::p},
    // Nothing in a game; a review seeks with them.
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, key::page_up},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, key::page_down},
};

}  // namespace

void Gamepads::Open(const std::string& mapping_file, bool in_background) {
    Close();
    // SDL drops presses while no window of ours has the keyboard focus unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, in_background ? "1" : "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    open_ = true;
    if (!mapping_file.empty()) AddMappings(mapping_file);
    // Pads already plugged in arrive as added events too; opening them here as well would
    // count them twice, so Event does the opening.
}

void Gamepads::AddMappings(const std::string& path) {
    // Read as every file of ours is: a FIFO or a huge file in its place never holds up the
    // window. A missing file is the usual case; a bad one loses its own lines only.
    files::ReadResult file = files::ReadBounded(path, files::kMaxGamepadDbBytes);
    if (!file.ok) {
        if (file.error != ENOENT) Notice(file.message);
        return;
    }
    std::vector<unsigned char>& text = file.bytes;
    std::size_t lines = 0, end = 0;
    while (end < text.size() && lines < files::kMaxGamepadDbLines)
        if (text[end++] == '\n') ++lines;
    if (end < text.size()) {
        Notice(path + ": only its first " + std::to_string(files::kMaxGamepadDbLines) +
               " lines are read");
        text.resize(end);
    }
    if (text.empty()) return;
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (rw && SDL_GameControllerAddMappingsFromRW(rw, 1) < 0) Notice(path + ": " + SDL_GetError());
}

void Gamepads::Close() {
    pads_.clear();
    if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    open_ = false;
}

void Gamepads::Add(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    // Opened before: SDL counted a second reference, which this one gives back.
    GameControllerPtr pad(SDL_GameControllerOpen(device_index));
    if (!pad || std::any_of(pads_.begin(), pads_.end(),
                            [&](const GameControllerPtr& p) { return p.get() == pad.get(); }))
        return;
    pads_.push_back(std::move(pad));
}

void Gamepads::Event(const SDL_Event& e) {
    if (!open_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        Add(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which);
        auto it = std::find_if(pads_.begin(), pads_.end(),
                               [&](const GameControllerPtr& p) { return p.get() == pad; });
        if (pad && it != pads_.end()) pads_.erase(it);
    }
}

void Gamepads::AddKeys(unsigned char table[256]) const {
    for (const GameControllerPtr& owned : pads_) {
        SDL_GameController* pad = owned.get();
        for (const ButtonKey& b : kButtons)
            if (SDL_GameControllerGetButton(pad, b.button)) table[b.code] = 1;
        const int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        const int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (x < -kDeadZone) table[key::left] = 1;
        if (x > kDeadZone) table[key::right] = 1;
        if (y < -kDeadZone) table[key::up] = 1;
        if (y > kDeadZone) table[key::down] = 1;
    }
}
