// SPDX-License-Identifier: MIT
// The program: start-up, the frame loop and the one error handler around both.
#pragma once

#include <string>

// Returns the exit code: 0 after Esc or the window closing, -1 after the error box. A recording
// played back that begins at a game begins there.
int RunEntry();
// The next RunEntry begins with a game instead of the title: the daily hunt of `daily_date`
// (YYYY-MM-DD), or an ordinary game when it is empty.
void BeginWithGame(const std::string& daily_date);

// The process locale: the user's default, with UTF-8 character handling.
void SetUpLocale();

// One iteration's work for the scene in g_scene (throws on an impossible scene).
void DispatchScene();
