// SPDX-License-Identifier: MIT
// A player's name on the board: 1 to 24 characters of printable UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace board {

bool IsGoodName(std::string_view name);
// Text safe inside HTML, in an element or a quoted attribute.
std::string EscapeHtml(std::string_view text);

}  // namespace board
