// SPDX-License-Identifier: MIT
// The daily hunt on the title and result screens: D's line on the title, the day's best and
// sending the hunt to a board on the result screen.
#pragma once

#include <cstdint>

// The title's line for D, with today's date.
void DrawDailyTitleLine();
// Time-up of a daily hunt: the day's best raised and kept. Nothing for an ordinary game.
void FinishDailyHunt();
// A result frame of a daily hunt: U (or the setting to send always) sends the kept hunt to the
// board; the day's best beside the best score, and what became of the sending.
void UpdateDailyResult();
// The day's best as the result screen shows it (tests).
int32_t DailyBest();
// The daily screens as at the program's start (tests).
void ResetDailyScreens();
