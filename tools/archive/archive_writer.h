// SPDX-License-Identifier: MIT
// Builds packed asset archives (format in src/platform/archive.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/assets/archive.h"

struct PackFile {
    std::string path;  // asset path: relative, forward slashes
    archive::Bytes bytes;
};

// The whole archive for `files`, in any order; sorted by path, so the same files and key give
// the same bytes. Nothing, with the reason in `error`, for an unfit or repeated path.
std::optional<archive::Bytes> PackArchive(std::vector<PackFile> files, const std::string& key,
                                          std::string* error);

// Every regular file under `folder`, named by its path relative to it. A missing folder holds
// nothing: the asset generators may not have run yet.
std::optional<std::vector<PackFile>> CollectFolder(const std::string& folder, std::string* error);
