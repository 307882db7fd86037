// SPDX-License-Identifier: MIT
// The board's page: a day's ranking as plain HTML, no script.
#pragma once

#include <httplib.h>

#include "board/server/store.h"

namespace board {

// `play`: the board serves the browser game at /play, so the page offers today's hunt there.
void ServePage(Store& store, int64_t day, bool play, httplib::Response& res);

// The game's page at /play/ told that it is on a board, which takes its hunts at /api/hunts on
// the same origin (the game's static site alone has no such line, and sends nowhere).
std::string MarkPlayPage(const std::string& html);

}  // namespace board
