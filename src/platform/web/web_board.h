// SPDX-License-Identifier: MIT
// The page's way to a board: on a board's /play (the board marks the page it serves) the
// browser posts hunts to POST /api/hunts on the page's own origin, never elsewhere, under the
// name the page asks once and keeps. The game starts a post and asks after it once a frame; the
// static site alone has no board. board.js holds the browser's side.
#pragma once

#include <string>
#include <vector>

#include "platform/board/board_client.h"

namespace web {

// The outbox: in the page's save folder, kept in its IndexedDB.
constexpr const char* kOutbox = "/frostmere/outbox";

// True on a board's /play.
bool PageHasBoard();
// False when no post could be started.
bool StartHuntPost(const std::vector<unsigned char>& hunt);
// True once the post has answered (or could not reach the board), with what that means.
bool HuntPostAnswered(board::Reply& reply);

}  // namespace web
