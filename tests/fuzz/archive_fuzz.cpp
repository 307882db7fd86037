// SPDX-License-Identifier: MIT
// The archive reader against arbitrary bytes, three ways: as a whole archive file; as an opened
// index, which no mutation of a sealed file gets past authentication to; and as the index of an
// archive sealed with the right key, so that forged offsets and sizes reach the entry reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/assets/archive.h"

namespace {

// The default build key, which the seed archives in the corpus were packed with.
const std::string kKey = "Frostmere-snowfield-archive-key-0001!#x";
const char* const kProbes[] = {"image/map.png", "sound/catch.wav", "a.png", "image/UI/UI.png"};

void Check(bool ok) {
    if (!ok) std::abort();
}

void ReadAll(const AssetSource& source, const std::vector<archive::Entry>* entries) {
    for (const char* probe : kProbes) source.Read(probe);
    if (entries)
        for (const archive::Entry& e : *entries) source.Read(e.path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const archive::Keys keys = archive::DeriveKeys(kKey);
    const archive::Bytes input(data, data + size);

    ReadAll(*MakeMemoryArchiveAssetSource(input, kKey), nullptr);
    if (size == 0) return 0;

    // The first byte is the entry count, the rest the opened index.
    const uint32_t count = data[0];
    const archive::ByteView index(data + 1, size - 1);
    archive::Header header;
    header.count = count;
    header.index_size = static_cast<uint32_t>(index.size());
    const uint64_t data_start = archive::DataStart(header);
    const auto entries = archive::ParseIndex(index, count, data_start);
    if (entries) {
        // Whatever the parser accepts is what the packer would have written.
        Check(entries->size() == count);
        Check(archive::EncodeIndex(*entries) == archive::Bytes(index.begin(), index.end()));
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const archive::Entry& e = (*entries)[i];
            Check(archive::IsArchivePath(e.path) && e.offset >= data_start &&
                  e.size <= archive::kMaxEntrySize);
            Check(i == 0 || (*entries)[i - 1].path < e.path);
        }
    }

    // The same index, sealed as the packer would, with the input again as the entry area.
    header.index_nonce = archive::MakeNonce(keys, "", index);
    const auto head = archive::EncodeHeader(header);
    archive::Bytes forged(head.begin(), head.end());
    const archive::Bytes sealed = archive::Seal(keys, header.index_nonce, index, head);
    forged.insert(forged.end(), sealed.begin(), sealed.end());
    forged.insert(forged.end(), input.begin(), input.end());
    ReadAll(*MakeMemoryArchiveAssetSource(forged, kKey), entries ? &*entries : nullptr);
    return 0;
}
