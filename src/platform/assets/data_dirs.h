// SPDX-License-Identifier: MIT
// Where the game's data is: the folders tried for the packed archives, in order.
#pragma once

#include <string>
#include <vector>

// The folder the running executable lives in.
std::string ExecutableDirectory();

// FROSTMERE_DATA_DIR when set (it wins), then the executable's own folder (build trees and
// portable copies), then the install's data folder, found from the executable's folder so that a
// moved install still works.
std::vector<std::string> DataFolders();
// The install's data folder relative to the executable's folder, as the build was configured.
const char* DataFolderFromBinary();

struct DataFound {
    std::vector<std::string> archives;  // "*.<extension>" files, in name order
    std::string assets_folder;          // else this folder of loose files
};
// The first of DataFolders() holding archives or a folder "assets". When none does, says on
// standard error where it looked and gives the "assets" folder beside the executable.
DataFound FindData(const std::string& extension);
