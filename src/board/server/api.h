// SPDX-License-Identifier: MIT
// The board's routes: the JSON API, the recordings, the page and the browser game.
#pragma once

#include <httplib.h>

#include <string>

#include "board/server/rate_limit.h"
#include "board/server/store.h"
#include "board/server/verifier_pool.h"

namespace board {

struct Routes {
    Store* store;
    VerifierPool* pool;
    RateLimit* limit;
    bool trust_proxy = false;
    std::string play_dir;  // the browser build; empty: none
};

constexpr std::size_t kMostHuntBytes = 1u << 20;

void AddRoutes(httplib::Server& server, const Routes& routes);

}  // namespace board
