// SPDX-License-Identifier: MIT
// --user-dir: the player's own data folder as the working directory, so that the best score
// ("result.txt", always in the working directory) stays out of the home folder's top.
#pragma once

#include <filesystem>
#include <string>

// $XDG_DATA_HOME/frostmere when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/frostmere; false with the reason when neither can be named.
bool UserDirPath(std::string& path, std::string& error);
// mkdir -p, each folder it makes with mode 0700; false with the folder and the reason.
bool MakeFolders(const std::filesystem::path& folder, std::string& error);
// Makes the folder (mode 0700, as are the parents it makes) when missing and changes into it;
// false with one line naming the folder and the reason.
bool EnterUserDir(std::string& path, std::string& error);
