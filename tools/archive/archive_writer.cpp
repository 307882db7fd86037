// SPDX-License-Identifier: MIT
#include "archive_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

using namespace archive;

// Turns a folder of files into one sealed archive image held in memory: the header, the sealed
// index, then the sealed entries in path order. CollectFolder reads the files and leaves path and
// size limits to PackArchive. PackArchive seals the contents before it builds the index, because
// the index records where each sealed entry starts. Either one gives nullopt on failure and writes
// the reason only if the caller passed somewhere to put it.
std::optional<Bytes> PackArchive(std::vector<PackFile> files, const std::string& key,
                                 std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Bytes> {
        if (error) *error = why;
        return std::nullopt;
    };
    const Keys keys = DeriveKeys(key);
    if (!keys.ok) return fail("libsodium did not start");
    if (files.size() > kMaxEntries) return fail("too many files");
    std::sort(files.begin(), files.end(),
              [](const PackFile& a, const PackFile& b) { return a.path < b.path; });

    std::vector<Entry> entries;
    std::vector<Bytes> sealed;
    for (const PackFile& f : files) {
        if (!IsArchivePath(f.path)) return fail("unfit asset path: " + f.path);
        // Sorting has put equal paths side by side, so comparing with the last entry finds any
        // repeat.
        if (!entries.empty() && entries.back().path == f.path)
            return fail("asset path twice: " + f.path);
        if (f.bytes.size() > kMaxEntrySize) return fail("file too large: " + f.path);
        Entry e;
        e.path = f.path;
        e.size = f.bytes.size();
        e.nonce = MakeNonce(keys, f.path, f.bytes);
        const ByteView extra(reinterpret_cast<const unsigned char*>(f.path.data()), f.path.size());
        sealed.push_back(Seal(keys, e.nonce, f.bytes, extra));
        entries.push_back(std::move(e));
    }

    // Record sizes do not depend on offsets, so the index size is known before they are set.
    Header header;
    header.count = static_cast<uint32_t>(entries.size());
    const std::size_t index_size = EncodeIndex(entries).size();
    if (index_size > kMaxIndexSize) return fail("index too large");
    header.index_size = static_cast<uint32_t>(index_size);
    // Offsets advance by sealed length, not by e.size: with data starting at 100 and sealed
    // entries of 30 and 50 bytes, they are 100 and 130.
    uint64_t offset = DataStart(header);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].offset = offset;
        offset += sealed[i].size();
    }
    const Bytes index = EncodeIndex(entries);
    header.index_nonce = MakeNonce(keys, "", index);
    // Encoded only once count, index_size and index_nonce are set, since these bytes both open the
    // file and go into the index seal.
    const auto head = EncodeHeader(header);

    Bytes out(head.begin(), head.end());
    const Bytes sealed_index = Seal(keys, header.index_nonce, index, head);
    out.insert(out.end(), sealed_index.begin(), sealed_index.end());
    // Must keep the order in which the offsets were handed out.
    for (const Bytes& s : sealed) out.insert(out.end(), s.begin(), s.end());
    return out;
}

std::optional<std::vector<PackFile>> CollectFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::vector<PackFile> files;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return files;
    // The error_code overloads report a failed walk through ec instead of throwing; the check
    // after the loop tells that from a normal end.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) {
            if (error) *error = "cannot read " + it->path().string();
            return std::nullopt;
        }
        PackFile f;
        // For folder "staging", "staging/ui/a.png" becomes "ui/a.png", with forward slashes on
        // Windows too.
        f.path = it->path().lexically_relative(folder).generic_string();
        f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        files.push_back(std::move(f));
    }
    if (ec) {
        if (error) *error = "cannot list " + folder + ": " + ec.message();
        return std::nullopt;
    }
    return files;
}
