// SPDX-License-Identifier: MIT
// Controls of the headless kit: no window, no audio device, a virtual clock that advances one
// 60 Hz frame per PresentFrame, and a scripted keyboard. Tests and --headless runs use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/backend.h"

namespace headless {

// PumpMessages reports the window closed once this many frames were presented; -1: never.
void SetFrameLimit(int frames);
int FramesPresented();
// Moves the virtual clock; later frames advance it from there.
void SetNow(int32_t ms);
// Holds a key (PC scan code) down or lets it go, until the script says otherwise.
void SetKey(int scan_code, bool down);
// A key pressed and let go again before the next read: that read sees it down, as the SDL kit
// does from its key events.
void TapKey(int scan_code);
void ReleaseAllKeys();
// A key script: one "KEY FIRST LAST" per line (frames, inclusive), '#' starts a comment.
// KEY is a name (Esc, W, T, Enter, A, S, D, H, Z, X, Up, Left, Right, Down, P, M, C, Pause,
// F11, Alt, U, R, V, Space, Home, Comma, Period, PageUp, PageDown, O, Tab) or a hex code.
// Returns false and says why on a bad line.
bool LoadKeyScript(const std::string& text, std::string* error);
// Called at every ReadKeyboard after the script, with the table about to be returned; it may
// set or clear any entry. A player program (the bot) steers the game through it. An empty
// function removes it.
void SetKeyProvider(std::function<void(unsigned char table[256])> provider);
// Every load succeeds without reading bytes, so unit tests need no archive.
void SetVirtualAssets(bool on);
// As a machine where no audio device opens: every sound loads as -1. Reset clears it.
void SetNoSoundDevice(bool none);
// Headless sounds play for their length in virtual time; this ends them all now.
void FinishSounds();
// Called at the end of every PresentFrame with the number of frames presented so far; lets a
// test act between frames. An empty function removes it.
void SetFrameHook(std::function<void(int frames)> hook);
// What the kit last asked of the mixer: the levels, a sound's pan (0 when never set) and
// whether a sound was marked as music.
SoundLevels Levels();
int SoundPan(int sound);
bool IsMusic(int sound);
// Forgets handles, keys, sounds and the clock: a fresh kit for the next test.
void Reset();

}  // namespace headless
