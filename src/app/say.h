// SPDX-License-Identifier: MIT
// What the program says on standard error: the lines of the code below it (notices), each as
// one line after the program's name.
#pragma once

#include <string>

void SayOnStandardError(const std::string& line);
