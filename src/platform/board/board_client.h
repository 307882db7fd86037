// SPDX-License-Identifier: MIT
// A hunt sent to a board: one HTTP POST with libcurl. Blocking; the game calls it from a worker
// thread only, so no frame waits on the network. Nothing here opens a socket until Send runs.
// In a page the browser posts instead (platform/web/web_board.h); what an answer means is the
// same for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace board {

struct Reply {
    enum class Kind {
        accepted,     // verified and on the board: rank and of are set
        refused,      // the board will never take it (a reason, a bad recording, too large)
        unreachable,  // no answer, or the board cannot take it now: try again later
    };
    Kind kind = Kind::unreachable;
    long status = 0;  // the HTTP status, 0 without an answer
    int rank = 0;
    int of = 0;
    std::string day;
    std::string reason;  // refused or unreachable: why, printable and short
};

// A board's answer as read off the wire: its status and what its JSON body said.
struct Answer {
    long status = 0;
    bool object = false;  // the body is a JSON object
    std::optional<int> rank, of;
    std::optional<std::string> day, error;
};

// What a board's answer means. Pure, for tests.
Reply ReadAnswer(const Answer& answer);
#ifndef __EMSCRIPTEN__
// The same from the answer's status and body.
Reply ReadReply(long status, const std::string& body);
#endif

#ifndef __EMSCRIPTEN__
// The address of POST /api/hunts on the board at `board_url` for `name` (escaped). Empty when the
// board's address is not an http or https one.
std::string HuntsAddress(const std::string& board_url, const std::string& name);

// Posts the recording; a few seconds at most (3 to connect, 8 in all).
Reply Send(const std::string& board_url, const std::string& name,
           const std::vector<unsigned char>& hunt);
#endif

}  // namespace board
