// SPDX-License-Identifier: MIT
// The keyboard as the game reads it: a table indexed by PC (set 1) scan codes.
#pragma once

#include <SDL2/SDL.h>

// table[k] becomes 1 while the key with PC scan code k is down in SDL's keyboard state
// (`state` has `count` entries, indexed by SDL_Scancode), else 0.
void FillScanCodeTable(const Uint8* state, int count, unsigned char table[256]);

// Sets table[k] for the PC scan code(s) k of SDL's `code`; nothing for a key the table lacks.
void MarkScanCode(SDL_Scancode code, unsigned char table[256]);

// The keys the window takes for itself never reach the game: F11, and Enter while Alt is held
// or after an Alt+Enter until Enter is let go (`enter_taken` is kept between frames).
void MaskWindowKeys(unsigned char table[256], bool& enter_taken);
