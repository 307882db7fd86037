// SPDX-License-Identifier: MIT
#include "game/update.h"

#include "app/accessibility.h"
#include "app/assets.h"
#include "creatures/predator.h"
#include "game/feature_grid.h"
#include "game/footprintfield.h"
#include "game/state.h"
#include "game/world.h"
#include "platform/kit.h"

namespace {

constexpr int32_t kStunMs = 1000;

bool TouchesPlayer(const Animal& a) {
    return WithinReach(g_player.x, g_player.y, a.x, a.y,
                       static_cast<double>(a.radius) + static_cast<double>(g_player.radius));
}

void EnemyContact(const Animal& enemy) {
    NoteSoundAsked(g_miss_sound);
    PlaySoundHandle(g_miss_sound, PlayType::once, true);
    g_stun_end = ClockAdd(g_now, kStunMs);
    g_score += enemy.Score();
    g_stunned = true;
}

// Asked twice an animal a frame and nearly always false: the test is kept inline in the loops.
[[gnu::noinline]] void Contact(std::size_t slot) {
    const Animal& a = *g_animals[slot];
    if (a.enemy)
        EnemyContact(a);
    else
        CatchAnimal(slot);
}

[[gnu::always_inline]] inline void SettleContact(std::size_t slot) {
    if (TouchesPlayer(*g_animals[slot])) Contact(slot);
}

// While the animals move, neither the map nor the player's trail changes: the questions the
// animals ask of them are answered from what holds for the whole turn.
class AnimalsTurn {
public:
    AnimalsTurn() { PlayerTrailStandsStill(true); }
    ~AnimalsTurn() { PlayerTrailStandsStill(false); }
    AnimalsTurn(const AnimalsTurn&) = delete;
    AnimalsTurn& operator=(const AnimalsTurn&) = delete;

private:
    const HeldFeatureGrids grids_;
};

}  // namespace

void CatchAnimal(std::size_t slot) {
    std::unique_ptr<Animal>& a = g_animals[slot];
    NoteSoundAsked(g_catch_sound);
    PlaySoundHandle(g_catch_sound, PlayType::once, true);
    g_score += a->Score();
    g_catch_counts[static_cast<size_t>(a->footprint_kind)] += 1;
    AppendTrail(a->trail);
    const Position p = RandomFreePosition(250);
    a = MakeAnimal(a->footprint_kind, p.x, p.y);  // the old animal dies with the reassignment
}

void UpdateGame() {
    g_player.Update();
    // Slots are visited by index: a catch replaces its slot and the pass goes on.
    for (std::size_t i = 0; i < g_animals.size(); ++i) SettleContact(i);
    g_camera_x = 225 - static_cast<int32_t>(g_player.x);
    g_camera_y = 225 - static_cast<int32_t>(g_player.y);
    {
        const AnimalsTurn turn;
        for (std::size_t i = 0; i < g_animals.size(); ++i) {
            g_animals[i]->Update();
            SettleContact(i);
        }
    }
    ExpireFootprints();
}
