// SPDX-License-Identifier: MIT
// The one seam through which every asset's bytes are read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

using AssetBytes = std::vector<unsigned char>;

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The bytes stored under `path` (forward slashes, relative), or nothing.
    virtual std::optional<AssetBytes> Read(const std::string& path) const = 0;
};

// Installs the source every later load reads from; nullptr: every load fails.
void SetAssetSource(std::unique_ptr<AssetSource> source);
std::optional<AssetBytes> ReadAsset(const std::string& path);
bool HasAssetSource();

// Plain files under `root`.
std::unique_ptr<AssetSource> MakeFolderAssetSource(const std::string& root);
// What KitInit installs: the packed archives "*.<extension>", else the folder "assets", in the
// first data folder that has either (data_dirs.h).
std::unique_ptr<AssetSource> MakeDefaultAssetSource(const std::string& extension,
                                                    const std::string& key);
