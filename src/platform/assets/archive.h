// SPDX-License-Identifier: MIT
// The packed asset archive: our own format, read here and written by tools/archive.
//
// Layout of one archive file (integers little-endian):
//   header  "FMDATA", u16 version, u32 entry count, u32 index size, 24-byte index nonce
//   index   sealed (XChaCha20-Poly1305) with the header as additional data; once opened it is
//           `count` records of u16 path length, path, u64 offset, u64 size, 24-byte nonce
//   entries each sealed on its own with its path as additional data, at its absolute offset
// Both keys come from the build's archive key. Nonces are keyed hashes of what they seal, so
// a build is byte-identical to the last one and no nonce ever seals two different plaintexts.
// Nothing is trusted before its tag checks; a damaged part only loses the assets it holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_source.h"

namespace archive {

using Bytes = std::vector<unsigned char>;
using ByteView = std::span<const unsigned char>;
using Nonce = std::array<unsigned char, 24>;

inline constexpr char kMagic[6] = {'F', 'M', 'D', 'A', 'T', 'A'};
inline constexpr uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 6 + 2 + 4 + 4 + 24;
inline constexpr std::size_t kTagSize = 16;
// Far above anything we pack, low enough that a forged count cannot make us allocate much.
inline constexpr uint32_t kMaxEntries = 1 << 16;
inline constexpr uint32_t kMaxIndexSize = 16 << 20;
inline constexpr std::size_t kMaxPathSize = 1024;
inline constexpr uint64_t kMaxEntrySize = uint64_t{1} << 30;

struct Keys {
    std::array<unsigned char, 32> seal{};
    std::array<unsigned char, 32> nonce{};
    bool ok = false;  // false when libsodium could not start: nothing opens, nothing seals
    ~Keys();
};

struct Header {
    uint32_t count = 0;
    uint32_t index_size = 0;  // of the opened index; the sealed one is kTagSize longer
    Nonce index_nonce{};
};

struct Entry {
    std::string path;
    uint64_t offset = 0;  // from the start of the file
    uint64_t size = 0;    // of the opened entry; the sealed one is kTagSize longer
    Nonce nonce{};
};

Keys DeriveKeys(std::string_view key);

std::array<unsigned char, kHeaderSize> EncodeHeader(const Header& header);
// Nothing unless the magic, the version and the limits hold.
std::optional<Header> DecodeHeader(ByteView bytes);
// Where the entries start in a file with this header.
uint64_t DataStart(const Header& header);

Bytes EncodeIndex(const std::vector<Entry>& entries);
// Nothing unless `index` is exactly `count` well-formed records with paths in strictly rising
// order, no entry starting before `data_start`. An entry may reach past the end of the file: a
// truncated archive loses only the entries that were cut.
std::optional<std::vector<Entry>> ParseIndex(ByteView index, uint32_t count, uint64_t data_start);
// A path as the packer and the reader accept it: printable ASCII, relative, no "..".
bool IsArchivePath(std::string_view path);

// The deterministic nonce for sealing `body` under `label`: an entry's path, or "" for the
// index, which no entry can be named.
Nonce MakeNonce(const Keys& keys, std::string_view label, ByteView body);
Bytes Seal(const Keys& keys, const Nonce& nonce, ByteView plain, ByteView extra);
std::optional<Bytes> Open(const Keys& keys, const Nonce& nonce, ByteView sealed, ByteView extra);
// Open without a second buffer: `sealed` becomes the opened bytes; false (and `sealed` is of no
// use) when it does not open.
bool OpenInPlace(const Keys& keys, const Nonce& nonce, Bytes& sealed, ByteView extra);

}  // namespace archive

// The archive files in `archive_paths`, earlier ones first when two hold the same path. A file
// that is missing, damaged or sealed with another key holds nothing.
std::unique_ptr<AssetSource> MakeArchiveAssetSource(const std::vector<std::string>& archive_paths,
                                                    const std::string& key);
std::unique_ptr<AssetSource> MakeArchiveAssetSource(const std::string& archive_path,
                                                    const std::string& key);
// An archive already in memory (tests, fuzzing).
std::unique_ptr<AssetSource> MakeMemoryArchiveAssetSource(archive::Bytes image,
                                                          const std::string& key);
// The authenticated list of paths in one archive file, or nothing if it does not open.
std::optional<std::vector<std::string>> ArchivePaths(const std::string& archive_path,
                                                     const std::string& key);
