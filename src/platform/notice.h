// SPDX-License-Identifier: MIT
// How code below the app tells the player of a problem it got past (a file it could not write,
// no data found, a mapping file it could not read): one line handed to the sink the app chose.
// Below the app nothing prints nor ends the program; what it cannot get past it returns (false,
// -1, an empty optional or an exit code, with the reason where the caller asks for one).
#pragma once

#include <string>

using NoticeSink = void (*)(const std::string& line);

// Where the lines go; nullptr (the start) drops them.
void SetNoticeSink(NoticeSink sink);
void Notice(const std::string& line);
