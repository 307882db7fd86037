// SPDX-License-Identifier: MIT
// The board's page: a day's ranking as plain HTML, no script.
#pragma once

#include <httplib.h>

#include "board/server/store.h"

namespace board {

void ServePage(Store& store, int64_t day, httplib::Response& res);

}  // namespace board
