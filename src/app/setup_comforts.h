// SPDX-License-Identifier: MIT
// The player's settings and the comfort switches of the command line, handed to the kit and
// the game before a run, and what the player changed during it written back afterwards.
#pragma once

#include "app/run_options.h"
#include "app/settings.h"

// Reads the settings file (one line on stderr when part of it cannot be read); the switches
// win for this run only. Saving is allowed only when the run is the player's own game.
void SetUpComforts(const RunOptions& options);
// Writes the file when F11, M, C or the window's size changed something; a failure is one
// line on stderr.
void KeepComforts();
// The options screen's settings: this run's, with what the player changed in it so far.
Settings CurrentComforts();
// The options screen changed `before` into `after`: the fields that differ become the file's
// and this run's, and the file is written at once (SaveSettings, with its gate). A failure is
// one line on stderr.
void KeepOptions(const Settings& before, const Settings& after);
// What SetUpComforts read and what this run started with (tests).
const Settings& FileSettings();
const Settings& RunSettings();
