// SPDX-License-Identifier: MIT
// The options screen, O on the title: volumes, mute, fullscreen, captions, positional steps and
// the pause on focus loss, each applied and saved as soon as it changes; the keys listed.
#pragma once

// Makes the options screen current, its first row chosen.
void EnterOptions();
// One frame: Up/Down (W/S) choose a row, Left/Right (A/D) change it, Enter or Z toggles,
// Esc or X goes back to the title.
void UpdateOptions();
