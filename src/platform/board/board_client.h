// SPDX-License-Identifier: MIT
// A hunt sent to a board: one HTTP POST with libcurl. Blocking; the game calls it from a worker
// thread only, so no frame waits on the network. Nothing here opens a socket until Send runs.
#pragma once

#include <cstdint>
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

// What a board's answer means. Pure, for tests.
Reply ReadReply(long status, const std::string& body);

// The address of POST /api/hunts on the board at `board_url` for `name` (escaped). Empty when the
// board's address is not an http or https one.
std::string HuntsAddress(const std::string& board_url, const std::string& name);

// Posts the recording; a few seconds at most (3 to connect, 8 in all).
Reply Send(const std::string& board_url, const std::string& name,
           const std::vector<unsigned char>& hunt);

}  // namespace board
