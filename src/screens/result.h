// SPDX-License-Identifier: MIT
// Time-up and the result screen: catches, score, best score, sharing, back to the title.
#pragma once

// The time-up transition: finish fanfare, result music, result fonts, and a new best score kept.
void FinishGame();
// One result frame: T shares; R watches the hunt again; X, Z or Enter go back to the title.
void UpdateResult();
// The result screen's picture and numbers alone, reading no key.
void DrawResultScreen();
