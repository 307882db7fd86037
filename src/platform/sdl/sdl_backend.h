// SPDX-License-Identifier: MIT
// What the SDL backend's own tests may look at beyond the kit.
#pragma once

namespace sdl_probe {

// One-shot sounds from PlaySoundFile still held in memory (0 when no SDL kit runs).
int FileSoundsHeld();
// Rendered lines held by the text cache (0 when no SDL kit runs).
int CachedTextLines();
// Sounds from LoadSound whose samples are still being decoded (0 when no SDL kit runs).
int SoundsDecoding();
// Loaded pictures not yet made textures: decoding, or decoded and waiting for a frame.
int PicturesDecoding();
// Gamepads open now.
int Gamepads();

// Brings the compositor's pixels of the current draw target to SDL's side, so that
// SDL_RenderReadPixels sees what was drawn (nothing to do when no SDL kit runs).
void SyncPixels();

}  // namespace sdl_probe
