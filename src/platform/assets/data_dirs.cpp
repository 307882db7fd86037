// SPDX-License-Identifier: MIT
#include "platform/assets/data_dirs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "build_settings.h"
#include "platform/notice.h"

namespace fs = std::filesystem;

// Works out where the game's packed archives and loose assets lie, starting from the folder of the
// running program. The link /proc/self/exe gives that folder, or "." when it can't be read.
// DataFolders builds the list of candidates on it, and FindData walks that list in order and stops
// at the first folder that holds archives or assets.
std::string ExecutableDirectory() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

const char* DataFolderFromBinary() {
    return FROSTMERE_DATA_DIR_FROM_BINARY;
}

std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    const char* chosen = std::getenv("FROSTMERE_DATA_DIR");
    // A variable set to nothing counts as unset; otherwise an empty path would head the list.
    if (chosen && *chosen) folders.emplace_back(chosen);
    const fs::path exe = ExecutableDirectory();
    folders.push_back(exe.string());
    // Normalising works on the text alone: /opt/game/bin with ../share gives /opt/game/share,
    // whether or not that exists.
    folders.push_back((exe / DataFolderFromBinary()).lexically_normal().string());
    return folders;
}

DataFound FindData(const std::string& extension) {
    const std::vector<std::string> folders = DataFolders();
    for (const std::string& folder : folders) {
        DataFound found;
        std::error_code ec;
        if (!extension.empty()) {
            // A folder that can't be opened sets ec and ends the loop, so it counts as one without
            // archives.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code type_ec;
                if (it->path().extension() == "." + extension && it->is_regular_file(type_ec))
                    found.archives.push_back(it->path().string());
            }
        }
        // Directory order is arbitrary; name order makes the choice between duplicates stable.
        std::sort(found.archives.begin(), found.archives.end());
        const fs::path assets = fs::path(folder) / "assets";
        // Archives alone are enough, so assets_folder may name a folder that does not exist.
        if (found.archives.empty() && !fs::is_directory(assets, ec)) continue;
        found.assets_folder = assets.string();
        return found;
    }
    // Once a run: tests start the kit many times in one process.
    static bool said = false;
    if (!said) {
        said = true;
        std::string places;
        for (const std::string& folder : folders) places += (places.empty() ? "" : ", ") + folder;
        const std::string what = extension.empty() ? "" : "*." + extension + " or ";
        Notice("no game data (" + what + "a folder \"assets\") in " + places +
               "; playing without pictures or sounds (FROSTMERE_DATA_DIR names the folder)");
    }
    return {{}, (fs::path(ExecutableDirectory()) / "assets").string()};
}
