#include "platform/assets/asset_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/assets/archive.h"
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

std::string ExecutableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::unique_ptr<AssetSource> MakeDefaultAssetSource(const std::string& extension,
                                                    const std::string& key) {
    // Beside the executable, not in the working directory: the game starts from anywhere.
    const std::filesystem::path dir = ExecutableDirectory();
    std::vector<std::string> archives;
    std::error_code ec;
    if (!extension.empty()) {
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code type_ec;
            if (it->path().extension() == "." + extension && it->is_regular_file(type_ec))
                archives.push_back(it->path().string());
        }
    }
    if (archives.empty()) return MakeFolderAssetSource((dir / "assets").string());
    // Directory order is arbitrary; name order makes the choice between duplicates stable.
    std::sort(archives.begin(), archives.end());
    return MakeArchiveAssetSource(archives, key);
}
