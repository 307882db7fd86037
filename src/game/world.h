// SPDX-License-Identifier: MIT
// The map (the same at every game) and a fresh set of creatures away from the player.
#pragma once

#include <cstdint>
#include <memory>

#include "creatures/charcter.h"

struct Position {
    float x;
    float y;
};

constexpr uint32_t kMapSeed = 5498513;

// A random point of the field (250..4000 on each axis) outside the square of half side
// `distance` around the player; the square's edges count as inside.
Position RandomFreePosition(int32_t distance);
// Empties the feature lists, lays out the fixed map from kMapSeed and indexes it in the feature
// grid, then reseeds the kit's generator from the system's random source.
void GenerateWorld();
// The player back at (2000, 2000) with no trail, no loose prints, and 50 prey and 6 predators.
void SpawnAnimals();
// A new animal of the given footprint kind (1..6) at (x, y), as fresh as at a spawn.
std::unique_ptr<Animal> MakeAnimal(int32_t kind, float x, float y);
