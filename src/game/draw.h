// SPDX-License-Identifier: MIT
// One play frame on screen: the world through the 500 x 500 view, the frame, the HUD texts.
#pragma once

constexpr int kPlayFieldSize = 500;  // the play-field image, square

// Leaves the back buffer as target, blending off and full brightness.
void DrawGame();
// On (the default), a creature's trail whose prints all lie in a box that misses the play field
// is not handed to the kit at all; the picture is the same either way (tests compare the two).
void SetTrailCulling(bool on);
// The world into the play-field image, then that image onto the screen at (30, 70).
void DrawPlayField();
// Drawn into the play field over the world, under the mini-map: what a review adds. Nullptr
// (the default): nothing, and no call more.
void SetPlayFieldOverlay(void (*overlay)());
// The mini-map's marker, or an edge arrow toward a player beyond the map.
void DrawMapMarker(float player_x, float player_y);
