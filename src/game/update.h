// SPDX-License-Identifier: MIT
// One frame of play: the player, the contacts, the animals, the camera, the loose prints.
#pragma once

#include <cstddef>

void UpdateGame();
// The prey in g_animals[slot] is caught: points, counter, its trail to the field, and a new
// animal of its kind in the same slot, away from the player.
void CatchAnimal(std::size_t slot);
