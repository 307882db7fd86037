// SPDX-License-Identifier: MIT
#include "platform/assets/archive.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace archive {
namespace {

// Hashing the build's key under a fixed context keeps our keys apart from any other use of it.
constexpr std::string_view kKeyContext = "Frostmere asset archive, format 1";
// The key derivation reads exactly crypto_kdf_CONTEXTBYTES characters; the extra one holds the
// literal's terminator. Another text gives other keys, and archives already packed stop opening.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "FMDATA01";
// An index record without its path: length, offset, size and nonce, 42 bytes.
constexpr std::size_t kRecordFixedSize = 2 + 8 + 8 + 24;

// The header spells these sizes as plain numbers so that it need not include sodium.h; the build
// stops here if they and libsodium disagree.
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == std::tuple_size_v<Nonce>);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);

// Lowest byte first, whatever the machine's own order: Put(out, 0x0102, 2) appends 02, then 01.
// Bits above the given width are dropped.
void Put(Bytes& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint64_t Get(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    // Widened before the shift, since a plain byte would be promoted to int and could not be
    // shifted by 32 or more.
    for (int i = 0; i < bytes; ++i) value |= uint64_t{p[i]} << (8 * i);
    return value;
}

// libsodium wants a valid pointer even for zero bytes.
const unsigned char* Ptr(ByteView v) {
    // Static, so the address handed out stays valid after the return.
    static const unsigned char kNothing = 0;
    return v.empty() ? &kNothing : v.data();
}

const unsigned char* Chars(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

// sodium_memzero is used because the compiler may drop a plain memset on memory about to die. Each
// copy of the keys wipes itself.
Keys::~Keys() {
    sodium_memzero(seal.data(), seal.size());
    sodium_memzero(nonce.data(), nonce.size());
}

// The build's key, of any length, is hashed to a 32-byte master, from which two separate keys are
// drawn: one seals, the other makes nonces.
Keys DeriveKeys(std::string_view key) {
    Keys keys;
    // sodium_init returns 1 when it has already run, so only a negative result is a failure. The
    // keys then go back with ok false, which ReadIndex, Open and OpenInPlace refuse.
    if (sodium_init() < 0) return keys;
    unsigned char master[32];
    crypto_generichash(master, sizeof master, Ptr({Chars(key), key.size()}), key.size(),
                       Chars(kKeyContext), kKeyContext.size());
    // The numbers 1 and 2 are what make the two keys differ. They belong to the format: changing
    // or swapping them makes existing archives unreadable.
    crypto_kdf_derive_from_key(keys.seal.data(), keys.seal.size(), 1, kKdfContext, master);
    crypto_kdf_derive_from_key(keys.nonce.data(), keys.nonce.size(), 2, kKdfContext, master);
    sodium_memzero(master, sizeof master);
    keys.ok = true;
    return keys;
}

// The fields add up to 6 + 2 + 4 + 4 + 24 = 40 bytes, exactly kHeaderSize. A new field must raise
// that constant too, or the copy below runs past the array.
std::array<unsigned char, kHeaderSize> EncodeHeader(const Header& header) {
    Bytes out(kMagic, kMagic + sizeof kMagic);
    Put(out, kVersion, 2);
    Put(out, header.count, 4);
    Put(out, header.index_size, 4);
    out.insert(out.end(), header.index_nonce.begin(), header.index_nonce.end());
    std::array<unsigned char, kHeaderSize> fixed{};
    std::copy(out.begin(), out.end(), fixed.begin());
    return fixed;
}

std::optional<Header> DecodeHeader(ByteView bytes) {
    // The size is tested first, so neither memcmp nor the fixed offsets below can read past the
    // end.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const unsigned char* p = bytes.data() + sizeof kMagic;
    if (Get(p, 2) != kVersion) return std::nullopt;
    Header header;
    header.count = static_cast<uint32_t>(Get(p + 2, 4));
    header.index_size = static_cast<uint32_t>(Get(p + 6, 4));
    // These numbers are not authenticated yet; ReadIndex sizes a buffer from index_size before any
    // tag is checked, so the limit has to apply here.
    if (header.count > kMaxEntries || header.index_size > kMaxIndexSize) return std::nullopt;
    std::copy_n(p + 10, header.index_nonce.size(), header.index_nonce.begin());
    return header;
}

uint64_t DataStart(const Header& header) {
    // An index of 100 bytes puts the first entry at 40 + 100 + 16 = 156. The sum is done in 64
    // bits.
    return uint64_t{kHeaderSize} + header.index_size + kTagSize;
}

// Writes the entries in the order given and checks nothing: the caller must pass them sorted by
// path, with paths IsArchivePath accepts, or ParseIndex will refuse the result.
Bytes EncodeIndex(const std::vector<Entry>& entries) {
    Bytes out;
    for (const Entry& e : entries) {
        Put(out, e.path.size(), 2);
        out.insert(out.end(), e.path.begin(), e.path.end());
        Put(out, e.offset, 8);
        Put(out, e.size, 8);
        out.insert(out.end(), e.nonce.begin(), e.nonce.end());
    }
    return out;
}

std::optional<std::vector<Entry>> ParseIndex(ByteView index, uint32_t count, uint64_t data_start) {
    if (count > kMaxEntries) return std::nullopt;
    std::vector<Entry> entries;
    std::size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // `at` never passes index.size(), because each step forward is checked first; that keeps
        // this unsigned subtraction from wrapping.
        if (index.size() - at < 2) return std::nullopt;
        const std::size_t path_size = Get(&index[at], 2);
        at += 2;
        // The length field is already consumed, so 40 fixed bytes remain after the path: a 5-byte
        // path needs 45 here.
        if (index.size() - at < path_size + kRecordFixedSize - 2) return std::nullopt;
        Entry e;
        e.path.assign(reinterpret_cast<const char*>(&index[at]), path_size);
        at += path_size;
        e.offset = Get(&index[at], 8);
        e.size = Get(&index[at + 8], 8);
        std::copy_n(&index[at + 16], e.nonce.size(), e.nonce.begin());
        at += 16 + e.nonce.size();
        // Rising order makes every path unique and lets a lookup bisect.
        if (!IsArchivePath(e.path) || (!entries.empty() && !(entries.back().path < e.path)))
            return std::nullopt;
        // Reads check the end against the file, by subtraction, so no sum can wrap around.
        if (e.size > kMaxEntrySize || e.offset < data_start) return std::nullopt;
        entries.push_back(std::move(e));
    }
    // Leftover bytes mean that count and index disagree. A count of 0 with an empty index passes
    // and gives an empty list.
    if (at != index.size()) return std::nullopt;
    return entries;
}

bool IsArchivePath(std::string_view path) {
    if (path.empty() || path.size() > kMaxPathSize) return false;
    // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
    // 0x7E).
    for (char c : path)
        if (c < 0x20 || c > 0x7E || c == '\\') return false;
    std::size_t start = 0;
    for (;;) {
        // With no further slash, find gives npos and min turns it into the path's end, which marks
        // the last part.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // A leading, doubled or trailing slash shows up as an empty part: "/a", "a//b" and "a/"
        // all fail. Only whole parts count as dots, so "..a" passes.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

Nonce MakeNonce(const Keys& keys, std::string_view label, ByteView body) {
    Nonce nonce{};
    crypto_generichash_state state;
    // The output length given here must match the one given to the final call.
    crypto_generichash_init(&state, keys.nonce.data(), keys.nonce.size(), nonce.size());
    // The label's length goes first so that no label and body can pass for another pair.
    const unsigned char length[2] = {static_cast<unsigned char>(label.size()),
                                     static_cast<unsigned char>(label.size() >> 8)};
    crypto_generichash_update(&state, length, sizeof length);
    crypto_generichash_update(&state, Ptr({Chars(label), label.size()}), label.size());
    crypto_generichash_update(&state, Ptr(body), body.size());
    crypto_generichash_final(&state, nonce.data(), nonce.size());
    return nonce;
}

Bytes Seal(const Keys& keys, const Nonce& nonce, ByteView plain, ByteView extra) {
    // The result is the ciphertext, as long as the plaintext, followed by the tag: 100 bytes
    // become 116.
    Bytes sealed(plain.size() + kTagSize);
    unsigned long long sealed_size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data(), &sealed_size, Ptr(plain),
                                               plain.size(), Ptr(extra), extra.size(), nullptr,
                                               nonce.data(), keys.seal.data());
    sealed.resize(sealed_size);
    return sealed;
}

std::optional<Bytes> Open(const Keys& keys, const Nonce& nonce, ByteView sealed, ByteView extra) {
    if (!keys.ok || sealed.size() < kTagSize) return std::nullopt;
    Bytes plain(sealed.size() - kTagSize);
    // An empty plaintext leaves the vector with no storage to point at, so the output pointer goes
    // here instead.
    unsigned char scratch = 0;
    unsigned long long plain_size = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.empty() ? &scratch : plain.data(), &plain_size, nullptr, sealed.data(),
            sealed.size(), Ptr(extra), extra.size(), nonce.data(), keys.seal.data()) != 0)
        return std::nullopt;
    plain.resize(plain_size);
    return plain;
}

bool OpenInPlace(const Keys& keys, const Nonce& nonce, Bytes& sealed, ByteView extra) {
    if (!keys.ok || sealed.size() < kTagSize) return false;
    // libsodium checks the tag before it writes, and deciphers byte for byte in place.
    unsigned long long plain_size = 0;
    // No scratch byte is needed as in Open: the buffer holds at least the tag, so its pointer is
    // valid even for an empty plaintext.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            sealed.data(), &plain_size, nullptr, sealed.data(), sealed.size(), Ptr(extra),
            extra.size(), nonce.data(), keys.seal.data()) != 0)
        return false;
    sealed.resize(plain_size);
    return true;
}

}  // namespace archive

namespace {

using namespace archive;

// Where an archive's bytes come from: a file read piece by piece, or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Exactly out.size() bytes from `offset`, or false.
    virtual bool ReadAt(uint64_t offset, std::span<unsigned char> out) const = 0;
};

class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, std::span<unsigned char> out) const override {
        // Testing the offset first keeps the subtraction from wrapping. With 100 bytes held, 20
        // from offset 90 fail, as only 10 are left.
        if (offset > bytes_.size() || bytes_.size() - offset < out.size()) return false;
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    }

private:
    Bytes bytes_;
};

// Reads only what is asked for, so a large archive costs no memory until its assets load. The
// file may change under us; a short read then just loses that asset.
class FileBytes final : public ByteSource {
public:
    static std::unique_ptr<FileBytes> OpenFile(const std::string& path) {
        std::error_code ec;
        // Asked before fopen, because opening a FIFO for reading can block until a writer appears.
        // The error code form reports failure without throwing.
        if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return nullptr;
        // The object owns the file from here on, so the early returns below close it through the
        // destructor.
        auto bytes = std::unique_ptr<FileBytes>(new FileBytes(file));
        if (std::fseek(file, 0, SEEK_END) != 0) return nullptr;
        const long size = std::ftell(file);
        if (size < 0) return nullptr;
        bytes->size_ = static_cast<uint64_t>(size);
        return bytes;
    }
    ~FileBytes() override { std::fclose(file_); }
    // A copy would close the same file a second time.
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    uint64_t Size() const override { return size_; }
    // Although const, this moves the file's shared position, so two reads on one object must not
    // overlap.
    bool ReadAt(uint64_t offset, std::span<unsigned char> out) const override {
        if (offset > size_ || size_ - offset < out.size()) return false;
        // The cast loses nothing: offset is at most size_, which itself came from a long.
        if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(out.data(), 1, out.size(), file_) == out.size();
    }

private:
    explicit FileBytes(std::FILE* file) : file_(file) {}
    std::FILE* file_;
    uint64_t size_ = 0;
};

// The authenticated index of one archive, or nothing.
std::optional<std::vector<Entry>> ReadIndex(const ByteSource& bytes, const Keys& keys) {
    if (!keys.ok) return std::nullopt;
    std::array<unsigned char, kHeaderSize> head{};
    if (!bytes.ReadAt(0, head)) return std::nullopt;
    const auto header = DecodeHeader(head);
    // Refuses a file too short for the index it declares before the buffer for it is allocated.
    if (!header || DataStart(*header) > bytes.Size()) return std::nullopt;
    Bytes index(header->index_size + kTagSize);
    if (!bytes.ReadAt(kHeaderSize, index)) return std::nullopt;
    // The raw header bytes are the additional data, so a changed count or index size fails the tag
    // as surely as a changed index. Only after this may the count be relied on.
    if (!OpenInPlace(keys, header->index_nonce, index, head)) return std::nullopt;
    return ParseIndex(index, header->count, DataStart(*header));
}

class ArchiveSource final : public AssetSource {
public:
    explicit ArchiveSource(const std::string& key) : keys_(DeriveKeys(key)) {}

    // A source that is null or whose index does not open is dropped without a word, and the other
    // volumes go on working.
    void Add(std::unique_ptr<ByteSource> bytes) {
        if (!bytes) return;
        auto entries = ReadIndex(*bytes, keys_);
        if (entries) volumes_.push_back({std::move(bytes), std::move(*entries)});
    }

    std::optional<AssetBytes> Read(const std::string& path) const override {
        for (const Volume& v : volumes_) {
            // The bisection relies on the strictly rising order that ParseIndex enforces, with the
            // same comparison.
            auto it =
                std::lower_bound(v.entries.begin(), v.entries.end(), path,
                                 [](const Entry& e, const std::string& p) { return e.path < p; });
            if (it == v.entries.end() || it->path != path) continue;
            // Checked before allocating: a cut-off entry must not cost its declared size.
            const uint64_t size = v.bytes->Size();
            // In a file of 1000 bytes, a 100-byte entry at offset 900 needs 116 bytes and has 100,
            // so it is passed over. ParseIndex caps the size, so adding the tag cannot overflow.
            if (it->offset > size || size - it->offset < it->size + kTagSize) continue;
            // One buffer: read sealed, opened where it lies, handed over.
            Bytes bytes(it->size + kTagSize);
            if (!v.bytes->ReadAt(it->offset, bytes)) continue;
            // The path is the additional data, so an entry's bytes open only under the name they
            // were sealed with. On failure the search moves on to later volumes, which may hold
            // the same path.
            if (OpenInPlace(keys_, it->nonce, bytes, {Chars(path), path.size()})) return bytes;
        }
        return std::nullopt;
    }

private:
    struct Volume {
        std::unique_ptr<ByteSource> bytes;
        std::vector<Entry> entries;
    };
    // Kept as long as the source lives, since every Read opens its entry anew.
    Keys keys_;
    std::vector<Volume> volumes_;
};

}  // namespace

std::unique_ptr<AssetSource> MakeArchiveAssetSource(const std::vector<std::string>& archive_paths,
                                                    const std::string& key) {
    auto source = std::make_unique<ArchiveSource>(key);
    // The order of the list is the order of lookup. A file that cannot be opened arrives as null
    // and is skipped, so the caller gets a source even when no archive loaded, and its reads then
    // find nothing.
    for (const std::string& path : archive_paths) source->Add(FileBytes::OpenFile(path));
    return source;
}

std::unique_ptr<AssetSource> MakeArchiveAssetSource(const std::string& archive_path,
                                                    const std::string& key) {
    return MakeArchiveAssetSource(std::vector<std::string>{archive_path}, key);
}

std::unique_ptr<AssetSource> MakeMemoryArchiveAssetSource(Bytes image, const std::string& key) {
    auto source = std::make_unique<ArchiveSource>(key);
    source->Add(std::make_unique<MemoryBytes>(std::move(image)));
    return source;
}

std::optional<std::vector<std::string>> ArchivePaths(const std::string& archive_path,
                                                     const std::string& key) {
    auto bytes = FileBytes::OpenFile(archive_path);
    if (!bytes) return std::nullopt;
    // Only the index is opened, so a listed path may still fail to read if its own entry is
    // damaged or cut off. An archive with no entries gives an empty list, not nothing.
    auto entries = ReadIndex(*bytes, DeriveKeys(key));
    if (!entries) return std::nullopt;
    std::vector<std::string> paths;
    for (const Entry& e : *entries) paths.push_back(e.path);
    return paths;
}
