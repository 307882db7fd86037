// SPDX-License-Identifier: MIT
// Time-up and the result screen: catches, score, best score, sharing, back to the title.
#pragma once

// The time-up transition: finish fanfare, result music, result fonts, and a new best score kept.
void FinishGame();
// One result frame: T shares; X, Z or Enter go back to the title.
void UpdateResult();
