// SPDX-License-Identifier: MIT
// frostmere_pack: packs the staging folder into the archive that ships beside the game.
//   frostmere_pack [--key KEY] FOLDER ARCHIVE   pack every file under FOLDER
//   frostmere_pack [--key KEY] --list ARCHIVE   print the paths ARCHIVE holds for KEY
// The key defaults to the build's, the one the game opens archives with; --key is for tests.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "build_settings.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: frostmere_pack [--key KEY] FOLDER ARCHIVE\n"
                 "       frostmere_pack [--key KEY] --list ARCHIVE\n");
    return 2;
}

// Leaves an unchanged archive alone, so that a rebuild touches nothing; otherwise replaces it
// in one rename, so that a game starting meanwhile never sees half a file.
bool WriteIfChanged(const std::string& path, const archive::Bytes& bytes) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in && archive::Bytes(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()) == bytes)
            return true;
    }
    const std::string temp = path + ".partial";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string key = FROSTMERE_ARCHIVE_KEY;
    if (args.size() >= 2 && args[0] == "--key") {
        key = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) return Usage();

    if (args[0] == "--list") {
        const auto paths = ArchivePaths(args[1], key);
        if (!paths) {
            std::fprintf(stderr, "frostmere_pack: %s does not open with this key\n",
                         args[1].c_str());
            return 1;
        }
        for (const std::string& p : *paths) std::printf("%s\n", p.c_str());
        return 0;
    }

    std::string error;
    auto files = CollectFolder(args[0], &error);
    std::optional<archive::Bytes> image;
    if (files) image = PackArchive(std::move(*files), key, &error);
    if (!image) {
        std::fprintf(stderr, "frostmere_pack: %s\n", error.c_str());
        return 1;
    }
    if (!WriteIfChanged(args[1], *image)) {
        std::fprintf(stderr, "frostmere_pack: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}
