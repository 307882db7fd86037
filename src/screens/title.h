// SPDX-License-Identifier: MIT
// The title screen, where every game starts, and the door to the how-to-play screen.
#pragma once

#include <cstdint>
#include <string>

// Makes the title current; its music goes on, or starts again if it had stopped.
void EnterTitle();
// One title frame: Z, X or Enter start a game; D today's daily hunt; H opens how-to-play, O
// the options (a start in the same frame wins).
void UpdateTitle();
// Everything a new game needs: best score read, counters and clock reset, world and creatures.
// With a date (YYYY-MM-DD) the game is that day's daily hunt.
void StartGame(const std::string& daily_date = "");
// Tests only: how long the next games last (120000 ms otherwise).
void SetGameLengthMs(int32_t ms);
