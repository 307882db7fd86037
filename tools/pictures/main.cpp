// SPDX-License-Identifier: MIT
// Draws every picture of the game into a staging folder under its asset path.
//   frostmere_picturegen OUT_DIR [NAME_PART]
// With NAME_PART only the pictures whose path contains it are drawn (for quick looks).
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalog.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR [NAME_PART]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string only = argc == 3 ? argv[2] : "";
    for (const pictures::Entry& entry : pictures::Catalog()) {
        if (!only.empty() && std::string(entry.path).find(only) == std::string::npos) continue;
        const std::filesystem::path file = out / entry.path;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        if (!entry.draw().WritePng(file.string())) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
