// SPDX-License-Identifier: MIT
#include "platform/assets/asset_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/assets/archive.h"
#include "platform/assets/data_dirs.h"
#include "platform/files/files.h"

namespace {
std::unique_ptr<AssetSource> g_source;

class FolderSource final : public AssetSource {
public:
    explicit FolderSource(std::string root) : root_(std::move(root)) {}
    std::optional<AssetBytes> Read(const std::string& path) const override {
        // Asset names are ours, but never let one climb out of the folder.
        if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos)
            return std::nullopt;
        // A FIFO, a device, a folder or a huge file in its place is a missing asset.
        files::ReadResult file = files::ReadBounded(root_ + "/" + path, files::kMaxAssetBytes);
        if (!file.ok) return std::nullopt;
        return std::move(file.bytes);
    }

private:
    std::string root_;
};
}  // namespace

void SetAssetSource(std::unique_ptr<AssetSource> source) {
    g_source = std::move(source);
}

std::optional<AssetBytes> ReadAsset(const std::string& path) {
    if (!g_source) return std::nullopt;
    return g_source->Read(path);
}

bool HasAssetSource() {
    return g_source != nullptr;
}

std::unique_ptr<AssetSource> MakeFolderAssetSource(const std::string& root) {
    return std::make_unique<FolderSource>(root);
}

std::unique_ptr<AssetSource> MakeDefaultAssetSource(const std::string& extension,
                                                    const std::string& key) {
    // Not the working directory: the game starts from anywhere.
    const DataFound found = FindData(extension);
    if (found.archives.empty()) return MakeFolderAssetSource(found.assets_folder);
    return MakeArchiveAssetSource(found.archives, key);
}
