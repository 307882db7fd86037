// SPDX-License-Identifier: MIT
#include "app/user_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

bool UserDirPath(std::string& path, std::string& error) {
    // Relative values are to be ignored, as the XDG base directory rules say.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/') {
        // Normalising is purely textual: "/data/./x/" gives "/data/x/frostmere" whether or not it
        // exists.
        path = (fs::path(data_home) / "frostmere").lexically_normal().string();
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        path = (fs::path(home) / ".local/share/frostmere").lexically_normal().string();
        return true;
    }
    error = "--user-dir: neither XDG_DATA_HOME nor HOME names a folder";
    return false;
}

// mkdir -p with mode 0700 for every folder it makes; an existing one is left as it is.
bool MakeFolders(const fs::path& folder, std::string& error) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as one. When stat fails, the mkdir
    // further down finds the reason.
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = folder.string() + ": not a folder";
        return false;
    }
    // Parents come first, since mkdir makes one level only. The recursion ends at an existing
    // folder, at the root, which is its own parent, or at the first part of a relative path.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !MakeFolders(folder.parent_path(), error))
        return false;
    // EEXIST is accepted because another process may have made the folder since the stat.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool EnterUserDir(std::string& path, std::string& error) {
    if (!UserDirPath(path, error)) return false;
    if (!MakeFolders(path, error)) {
        error = "--user-dir: cannot make " + error;
        return false;
    }
    // Moves the whole process: relative paths opened after this are looked up in the new folder.
    if (::chdir(path.c_str()) != 0) {
        error = "--user-dir: cannot enter " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
