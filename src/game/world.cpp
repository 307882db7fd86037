// SPDX-License-Identifier: MIT
#include "game/world.h"

#include "creatures/chiken.h"
#include "creatures/deer.h"
#include "creatures/mouse.h"
#include "creatures/rabbit.h"
#include "creatures/snake.h"
#include "creatures/wolf.h"
#include "game/feature_grid.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {
// Both ends of the draw count: 0 gives 250 and 3750 gives 4000, so coordinates are whole numbers.
float FieldCoordinate() {
    return static_cast<float>(RandomUpTo(3750) + 250);
}

// Prey species by a draw of 0..99: 28 % rabbits, 16 % deer, 28 % mice, 28 % chickens.
int32_t PreyKind(int32_t r) {
    // The limits are running totals: 0..27 is 28 draws, 28..43 is 16, 44..71 is 28, and the
    // remaining 72..99 is 28.
    if (r <= 27) return Rabbit::kKind;
    if (r <= 43) return Deer::kKind;
    if (r <= 71) return Mouse::kKind;
    return Chiken::kKind;
}
}  // namespace

Position RandomFreePosition(int32_t distance) {
    const float d = static_cast<float>(distance);
    const float px = g_player.x;
    const float py = g_player.y;
    // Draws again until a point falls outside the square, so the square must leave part of the
    // field open or the loop does not end. With the player at (2000, 2000) and distance 250, x =
    // 2250 with y = 2000 is refused and x = 2251 is taken.
    for (;;) {
        const float x = FieldCoordinate();
        const float y = FieldCoordinate();
        if (!(px - d <= x && x <= px + d && py - d <= y && y <= py + d)) return {x, y};
    }
}

// The map follows from the order of draws and from g_player, which RandomFreePosition reads: a
// refused point uses up two more draws and shifts everything after it. The same map needs the
// player at the same place.
void GenerateWorld() {
    // Without this every game would stack another copy of the map on the last one.
    g_objects.clear();
    g_unsnows.clear();

    SeedRandom(kMapSeed);
    for (int i = 0; i < 50; ++i) {
        const Position p = RandomFreePosition(50);
        switch (RandomUpTo(3)) {
            case 0:
                g_objects.push_back(std::make_unique<MapTree>(p.x, p.y));
                break;
            case 1:
                g_objects.push_back(std::make_unique<Stone>(p.x, p.y));
                break;
            case 2:
                g_objects.push_back(std::make_unique<Pipe>(p.x, p.y));
                break;
            default:
                break;  // an empty spot; its position was drawn all the same
        }
    }
    for (int i = 0; i < 10; ++i) {
        const float x = FieldCoordinate();
        const float y = FieldCoordinate();
        const float r = static_cast<float>(RandomUpTo(300) + 10);
        g_unsnows.push_back(std::make_unique<Unsnow>(r, x, y));
    }
    // Runs once both lists are full, since the grid indexes what they hold.
    BuildFeatureGrid();
    SeedRandom(SystemRandomValue());
}

std::unique_ptr<Animal> MakeAnimal(int32_t kind, float x, float y) {
    // A kind outside the six gives null, and callers store the result unchecked.
    switch (kind) {
        case Chiken::kKind:
            return std::make_unique<Chiken>(x, y);
        case Rabbit::kKind:
            return std::make_unique<Rabbit>(x, y);
        case Mouse::kKind:
            return std::make_unique<Mouse>(x, y);
        case Deer::kKind:
            return std::make_unique<Deer>(x, y);
        case Snake::kKind:
            return std::make_unique<Snake>(x, y);
        case Wolf::kKind:
            return std::make_unique<Wolf>(x, y);
        default:
            return nullptr;
    }
}

void SpawnAnimals() {
    // The player is placed before any draw, because RandomFreePosition keeps clear of where the
    // player stands now.
    g_player.x = 2000.0f;
    g_player.y = 2000.0f;
    g_player.trail.clear();
    g_footprints.clear();
    g_animals.clear();
    for (int i = 0; i < 50; ++i) {
        const Position p = RandomFreePosition(250);
        g_animals.push_back(MakeAnimal(PreyKind(RandomUpTo(99)), p.x, p.y));
    }
    for (int i = 0; i < 6; ++i) {
        const Position p = RandomFreePosition(250);
        // Even i gives a snake and odd i a wolf, three of each, in slots 50..55 after the prey.
        g_animals.push_back(MakeAnimal(i % 2 == 0 ? Snake::kKind : Wolf::kKind, p.x, p.y));
    }
}
