// Replaces a file whole or not at all: a temporary file beside it, written, flushed to the
// disk, then renamed over the old one.
#pragma once

#include <string>

// Returns "" or why the file could not be written (the old file is then untouched).
std::string WriteFileAtomically(const std::string& path, const std::string& bytes);
