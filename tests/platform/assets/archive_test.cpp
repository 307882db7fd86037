// SPDX-License-Identifier: MIT
#include "platform/assets/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/assets.h"
#include "archive_writer.h"
#include "build_settings.h"
#include "support/headless_fixture.h"

namespace {

using archive::Bytes;
namespace fs = std::filesystem;

// Checks the packed asset archive from both ends: what PackArchive writes must come back byte for
// byte, and a damaged, cut or forged image must give nothing for the parts concerned. ArchiveTest
// packs one set of files, works out where each sealed entry lies and compares damaged copies
// against those spans through Readable. Forge builds images whose index is properly sealed but
// holds chosen records, to reach the checks behind authentication. The last test opens the archive
// packed with the game and looks up the paths the game loads.
const std::string kKey = "Snow-test-key-for-the-archive-reader-01";
// Differs from kKey in the last character alone, so a near miss is tested as a wrong key.
const std::string kOtherKey = "Snow-test-key-for-the-archive-reader-02";

// Repeatable content, so a test can rebuild what it expects from size and seed. Bytes wrap at 256:
// seed 1 starts 97, 128, 159 and seed 3 starts 35, 66, 97. The seeds used here differ at every
// position when compared byte by byte.
Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>(i * 31 + seed * 97);
    return b;
}

// Two entries of one size, so that they can be swapped; an empty one; nested folders.
std::vector<PackFile> Files() {
    // Listed out of path order on purpose of the sorting checks. By byte value the order is
    // image/UI/frame.png, image/empty.png, image/map.png, sound/music.ogg, sound/step.wav, because
    // a capital U sorts before a small e.
    return {{"sound/step.wav", Pattern(300, 1)},
            {"image/UI/frame.png", Pattern(777, 2)},
            {"image/empty.png", {}},
            {"sound/music.ogg", Pattern(300, 3)},
            {"image/map.png", Pattern(1500, 4)}};
}

// A refusal is recorded as a test failure and gives empty bytes, so the calling test runs on
// instead of reading an empty optional.
Bytes Pack(std::vector<PackFile> files, const std::string& key = kKey) {
    std::string error;
    auto image = PackArchive(std::move(files), key, &error);
    EXPECT_TRUE(image) << error;
    return image.value_or(Bytes{});
}

// Creates missing parent folders and replaces a file that already exists, which the test with the
// damaged archive relies on.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A folder that lives as long as the object. Its name holds suite, test and process id, so tests
// running in parallel processes keep apart.
class TempDir {
public:
    TempDir() {
        // This is null outside a running test, so a TempDir has to be created from within one.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / ("frostmere-" + std::string(test->test_suite_name()) +
                                             "-" + test->name() + "-" + std::to_string(getpid()));
        // A crashed run may have left a folder of the same name behind.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code the removal does not throw, which would end the program from a
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        sorted_ = Files();
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const PackFile& a, const PackFile& b) { return a.path < b.path; });
        // Packed from the unsorted list; the spans below hold only if the packer sorts by path
        // itself.
        image_ = Pack(Files());
        const auto header = archive::DecodeHeader(image_);
        // A fatal failure in SetUp keeps the test body from running with spans that were never
        // filled.
        ASSERT_TRUE(header);
        data_start_ = archive::DataStart(*header);
        uint64_t at = data_start_;
        for (const PackFile& f : sorted_) {
            // An entry takes its content plus one tag, so even the empty file has bytes that can
            // be damaged.
            spans_.push_back({at, at + f.bytes.size() + archive::kTagSize});
            at = spans_.back().end;
        }
        // The entries follow one another without gaps up to the end of the image. The damage tests
        // need this to assign each byte either to the header and index or to one entry.
        ASSERT_EQ(at, image_.size());
    }

    // For each file in path order, whether `image` still gives it. Whatever comes back must be
    // the very bytes that were packed: damage may lose an asset, never alter one.
    std::vector<bool> Readable(const Bytes& image, const std::string& key = kKey) const {
        auto source = MakeMemoryArchiveAssetSource(image, key);
        std::vector<bool> readable;
        for (const PackFile& f : sorted_) {
            const auto got = source->Read(f.path);
            if (got) {
                EXPECT_EQ(*got, f.bytes) << f.path;
            }
            readable.push_back(got.has_value());
        }
        return readable;
    }
    std::size_t IndexOf(const std::string& path) const {
        for (std::size_t i = 0; i < sorted_.size(); ++i)
            if (sorted_[i].path == path) return i;
        // ADD_FAILURE is used because the fatal assertions work only in functions returning void.
        // The 0 merely lets the test go on to report.
        ADD_FAILURE() << path;
        return 0;
    }

    // Half open: begin is the first byte of the entry, end the first byte after its tag.
    struct Span {
        uint64_t begin, end;
    };
    std::vector<PackFile> sorted_;
    Bytes image_;
    uint64_t data_start_ = 0;
    std::vector<Span> spans_;  // each sealed entry, in path order
    const std::vector<bool> all_ = std::vector<bool>(Files().size(), true);
    const std::vector<bool> none_ = std::vector<bool>(Files().size(), false);
};

TEST_F(ArchiveTest, EveryFileReadsBackFromMemoryAndFromAFile) {
    EXPECT_EQ(Readable(image_), all_);

    TempDir dir;
    WriteFile(dir.path() / "assets.data", image_);
    auto source = MakeArchiveAssetSource((dir.path() / "assets.data").string(), kKey);
    for (const PackFile& f : Files()) EXPECT_EQ(source->Read(f.path), f.bytes) << f.path;
    // Lookup is by the exact path: folders, a trailing slash, a climbing path and other capitals
    // all find nothing.
    for (const char* absent :
         {"image/none.png", "", "image", "image/map.png/", "../image/map.png", "IMAGE/MAP.PNG"})
        EXPECT_FALSE(source->Read(absent)) << absent;

    auto paths = ArchivePaths((dir.path() / "assets.data").string(), kKey);
    ASSERT_TRUE(paths);
    std::vector<std::string> expected;
    for (const PackFile& f : sorted_) expected.push_back(f.path);
    EXPECT_EQ(*paths, expected);
    // A wrong key and a missing file give no list at all, which differs from the empty list.
    EXPECT_FALSE(ArchivePaths((dir.path() / "assets.data").string(), kOtherKey));
    EXPECT_FALSE(ArchivePaths((dir.path() / "missing.data").string(), kKey));
}

TEST_F(ArchiveTest, PackingIsDeterministicWhateverTheOrderOfTheFiles) {
    auto reversed = Files();
    std::reverse(reversed.begin(), reversed.end());
    // Byte equality also rules out random nonces. They are derived from key, path and content, so
    // the same input seals to the same bytes.
    EXPECT_EQ(Pack(reversed), image_);
    EXPECT_NE(Pack(Files(), kOtherKey), image_);
}

TEST_F(ArchiveTest, NeitherContentsNorPathsAppearInTheFile) {
    auto contains = [&](const Bytes& needle) {
        return std::search(image_.begin(), image_.end(), needle.begin(), needle.end()) !=
               image_.end();
    };
    const Bytes map = Pattern(1500, 4);
    // Sixteen bytes from the middle of the picture are enough to show up if the content were
    // stored as it is.
    EXPECT_FALSE(contains(Bytes(map.begin() + 100, map.begin() + 116)));
    for (const PackFile& f : sorted_) EXPECT_FALSE(contains(Bytes(f.path.begin(), f.path.end())));
}

TEST_F(ArchiveTest, PackerRefusesUnfitAndRepeatedPaths) {
    // Each path is packed alone, so the refusal can come from nothing else. The list covers empty
    // and absolute paths, dot parts, doubled and trailing slashes, a backslash, non-ASCII bytes
    // and a control character.
    for (const char* bad :
         {"", "/image/map.png", "image/../map.png", "image//map.png", "./map.png", "image/",
          "image\\map.png", "image/m\xC3\xA4p.png", "image/map\n.png"}) {
        std::string error;
        EXPECT_FALSE(PackArchive({{bad, Pattern(10, 1)}}, kKey, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(PackArchive({{"a.png", {}}, {"a.png", {}}}, kKey, &error));
    // The message has to name the repeated path, so that whoever packs can find it.
    EXPECT_NE(error.find("a.png"), std::string::npos);
}

TEST_F(ArchiveTest, WrongKeyAndNonArchivesGiveNothing) {
    EXPECT_EQ(Readable(image_, kOtherKey), none_);
    EXPECT_EQ(Readable(image_, ""), none_);
    EXPECT_EQ(Readable(Bytes{}), none_);
    EXPECT_EQ(Readable(Pattern(image_.size(), 9)), none_);
    // Stops just before the version byte at offset 6: a matching start with the rest of the header
    // gone.
    Bytes magic_only(image_.begin(), image_.begin() + 6);
    EXPECT_EQ(Readable(magic_only), none_);
}

TEST_F(ArchiveTest, EveryTruncationLosesOnlyTheEntriesItCuts) {
    for (std::size_t cut = 0; cut < image_.size(); ++cut) {
        std::vector<bool> expected;
        // Below data_start_ the index is incomplete and nothing can be found. Beyond it an entry
        // survives if its tag ends at or before the cut, so losing the last byte costs only
        // sound/step.wav, while a cut exactly at data_start_ loses even the empty file.
        for (const Span& s : spans_) expected.push_back(cut >= data_start_ && s.end <= cut);
        EXPECT_EQ(Readable(Bytes(image_.begin(), image_.begin() + cut)), expected)
            << "cut at " << cut;
    }
}

// No byte of the file goes unchecked: header and index take everything with them, an entry
// only itself.
TEST_F(ArchiveTest, EveryFlippedBitLosesExactlyWhatItHits) {
    for (std::size_t at = 0; at < image_.size(); ++at) {
        Bytes damaged = image_;
        // One bit per byte, moving along with the position: byte 0 gets bit 0, byte 9 gets bit 1.
        // All bit positions take their turn without eight runs for each byte.
        damaged[at] ^= static_cast<unsigned char>(1u << (at % 8));
        std::vector<bool> expected;
        for (const Span& s : spans_)
            expected.push_back(at >= data_start_ && !(at >= s.begin && at < s.end));
        EXPECT_EQ(Readable(damaged), expected) << "byte " << at;
    }
}

TEST_F(ArchiveTest, SwappedEntriesAreBothRefused) {
    const Span a = spans_[IndexOf("sound/music.ogg")], b = spans_[IndexOf("sound/step.wav")];
    // Equal lengths keep every other entry at its offset, so only the two swapped ones can fail.
    ASSERT_EQ(a.end - a.begin, b.end - b.begin);
    Bytes swapped = image_;
    // Both entries stay intact as sealed pieces. They fail because each is sealed together with
    // its path and opened with the nonce the index lists for that path.
    std::swap_ranges(swapped.begin() + static_cast<std::ptrdiff_t>(a.begin),
                     swapped.begin() + static_cast<std::ptrdiff_t>(a.end),
                     swapped.begin() + static_cast<std::ptrdiff_t>(b.begin));
    std::vector<bool> expected = all_;
    expected[IndexOf("sound/music.ogg")] = expected[IndexOf("sound/step.wav")] = false;
    EXPECT_EQ(Readable(swapped), expected);
}

TEST_F(ArchiveTest, AnEntryFromAnotherBuildWithTheSameKeyIsRefused) {
    auto files = Files();
    // The index 4 counts in the order of Files(), not in path order as sorted_ does.
    files[4].bytes = Pattern(1500, 5);  // image/map.png, same size, other picture
    const Bytes other = Pack(files);
    // With equal sizes the spans worked out for image_ also fit the other archive.
    ASSERT_EQ(other.size(), image_.size());
    const Span s = spans_[IndexOf("image/map.png")];
    Bytes spliced = image_;
    std::copy(other.begin() + static_cast<std::ptrdiff_t>(s.begin),
              other.begin() + static_cast<std::ptrdiff_t>(s.end),
              spliced.begin() + static_cast<std::ptrdiff_t>(s.begin));
    std::vector<bool> expected = all_;
    expected[IndexOf("image/map.png")] = false;
    // Key and path match here, but the nonce comes from the content, so the index still holds the
    // one for the earlier picture and the entry does not open.
    EXPECT_EQ(Readable(spliced), expected);
}

// An archive whose index is authentic but says whatever we like: what a leaked key or a packer
// bug could produce. Entry offsets are relative to the end of the index here.
Bytes Forge(std::vector<archive::Entry> entries, const Bytes& tail, uint32_t count,
            const Bytes& index_junk = {}) {
    const archive::Keys keys = archive::DeriveKeys(kKey);
    archive::Header header;
    // Taken from the caller and not from entries.size(), so that a header can declare more or
    // fewer records than there are.
    header.count = count;
    // Has to be set before the offsets are shifted, since DataStart depends on it. This works
    // because a record's encoded length does not change with its offset.
    header.index_size =
        static_cast<uint32_t>(archive::EncodeIndex(entries).size() + index_junk.size());
    // Unsigned arithmetic wraps, so a relative offset of 0 - 20 comes out as DataStart - 20, which
    // lies inside the sealed index.
    for (archive::Entry& e : entries) e.offset += archive::DataStart(header);
    Bytes index = archive::EncodeIndex(entries);
    // The junk goes in before sealing, so it is authenticated along with the records.
    index.insert(index.end(), index_junk.begin(), index_junk.end());
    header.index_nonce = archive::MakeNonce(keys, "", index);
    // The nonce must already be in the header at this point: the encoded header is sealed in with
    // the index, and any later change to it would stop the index from opening.
    const auto head = archive::EncodeHeader(header);
    Bytes out(head.begin(), head.end());
    const Bytes sealed = archive::Seal(keys, header.index_nonce, index, head);
    out.insert(out.end(), sealed.begin(), sealed.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// One genuine sealed entry, "a.png", at relative offset 0.
struct Genuine {
    Genuine() {
        const archive::Keys keys = archive::DeriveKeys(kKey);
        entry.path = "a.png";
        // The size of the plain content; the sealed bytes are longer by one tag.
        entry.size = content.size();
        entry.nonce = archive::MakeNonce(keys, entry.path, content);
        // The five path bytes, without the terminating zero, are authenticated with the content.
        // The entry therefore opens only under "a.png".
        sealed = archive::Seal(keys, entry.nonce, content,
                               {reinterpret_cast<const unsigned char*>("a.png"), 5});
    }
    Bytes content = Pattern(64, 7);
    archive::Entry entry;
    Bytes sealed;
};

TEST(ArchiveForgedIndex, SizesOffsetsAndPathsAreCheckedAfterAuthentication) {
    const Genuine g;
    // Works on a copy, so each case differs from the genuine entry in just the one change it
    // names.
    auto with = [&](auto change) {
        archive::Entry e = g.entry;
        change(e);
        return e;
    };
    // The unchanged entry has to read back first. Otherwise a mistake in Forge would make all the
    // cases below pass for the wrong reason.
    ASSERT_EQ(MakeMemoryArchiveAssetSource(Forge({g.entry}, g.sealed, 1), kKey)->Read("a.png"),
              g.content);

    struct Case {
        const char* name;
        Bytes image;
    };
    // The records here are authentic, so only checks on their values can refuse them. The sizes
    // include UINT64_MAX, where adding the tag length wraps around, and one byte either way, where
    // the tag is looked for in the wrong place. The counts disagree with the records present.
    // Paths have to rise strictly, so a repeated or falling one spoils the whole index, including
    // the genuine "a.png" beside it.
    const Case cases[] = {
        {"huge size", Forge({with([](auto& e) { e.size = uint64_t{1} << 40; })}, g.sealed, 1)},
        {"largest size", Forge({with([](auto& e) { e.size = UINT64_MAX; })}, g.sealed, 1)},
        {"size past the end", Forge({with([](auto& e) { e.size += 1; })}, g.sealed, 1)},
        {"size short by one", Forge({with([](auto& e) { e.size -= 1; })}, g.sealed, 1)},
        {"offset near the top",
         Forge({with([](auto& e) { e.offset = UINT64_MAX - 8; })}, g.sealed, 1)},
        {"offset past the end", Forge({with([](auto& e) { e.offset = 1000; })}, g.sealed, 1)},
        {"offset into the index", Forge({with([](auto& e) { e.offset -= 20; })}, g.sealed, 1)},
        {"other nonce", Forge({with([](auto& e) { e.nonce[0] ^= 1; })}, g.sealed, 1)},
        {"count one more", Forge({g.entry}, g.sealed, 2)},
        {"count one less", Forge({g.entry}, g.sealed, 0)},
        {"huge count", Forge({g.entry}, g.sealed, UINT32_MAX)},
        {"junk after the records", Forge({g.entry}, g.sealed, 1, Bytes{0})},
        {"repeated path", Forge({g.entry, g.entry}, g.sealed, 2)},
        {"falling paths", Forge({g.entry, with([](auto& e) { e.path = "0.png"; })}, g.sealed, 2)},
        {"climbing path", Forge({with([](auto& e) { e.path = "../a.png"; })}, g.sealed, 1)},
        {"path with a zero",
         Forge({with([](auto& e) { e.path = std::string("a.png\0", 6); })}, g.sealed, 1)},
        {"other path", Forge({with([](auto& e) { e.path = "b.png"; })}, g.sealed, 1)},
    };
    for (const Case& c : cases) {
        auto source = MakeMemoryArchiveAssetSource(c.image, kKey);
        // Asks for the genuine name as well as the changed ones, so that a bad record cannot turn
        // up under either.
        for (const char* path : {"a.png", "b.png", "0.png", "../a.png"})
            EXPECT_FALSE(source->Read(path)) << c.name << ": " << path;
    }
}

TEST(ArchiveHeader, DeclaredSizesBeyondTheLimitsOrTheFileGiveNothing) {
    const Genuine g;
    const Bytes good = Forge({g.entry}, g.sealed, 1);
    // Overwrites four header bytes, lowest first: offset 8 holds the count and offset 12 the size
    // of the index.
    auto patched = [&](std::size_t at, uint32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(value >> (8 * i));
        return b;
    };
    // Takes the limit itself as well as one above it, since a size the limit allows can still
    // reach past the end of the image.
    for (uint32_t index_size :
         {archive::kMaxIndexSize, archive::kMaxIndexSize + 1, UINT32_MAX, uint32_t{0}})
        EXPECT_FALSE(MakeMemoryArchiveAssetSource(patched(12, index_size), kKey)->Read("a.png"))
            << index_size;
    // DecodeHeader refuses these by itself, before any key is involved.
    for (uint32_t count : {archive::kMaxEntries + 1, UINT32_MAX})
        EXPECT_FALSE(archive::DecodeHeader(patched(8, count))) << count;
    Bytes version = good;
    version[6] = 2;
    EXPECT_FALSE(archive::DecodeHeader(version));
}

TEST(ArchiveFiles, EarlierArchivesWinAndADamagedOneHidesNothingElse) {
    TempDir dir;
    const fs::path a = dir.path() / "a.data", b = dir.path() / "b.data";
    // image/map.png is in both archives with different content, so the bytes that come back tell
    // which archive answered.
    Bytes a_image = Pack({{"image/map.png", Pattern(50, 1)}, {"sound/catch.wav", Pattern(40, 2)}});
    WriteFile(a, a_image);
    WriteFile(b, Pack({{"image/map.png", Pattern(50, 3)}, {"image/title.png", Pattern(30, 4)}}));

    // The file in the middle does not exist. It is passed over and the archive after it is still
    // searched.
    auto both =
        MakeArchiveAssetSource({a.string(), (dir.path() / "gone.data").string(), b.string()}, kKey);
    EXPECT_EQ(both->Read("image/map.png"), Pattern(50, 1));
    EXPECT_EQ(both->Read("sound/catch.wav"), Pattern(40, 2));
    EXPECT_EQ(both->Read("image/title.png"), Pattern(30, 4));

    // Damage in the first byte spoils the header and with it the whole archive. The map then comes
    // from the second one, while sound/catch.wav, held by the first alone, is gone.
    a_image[0] ^= 0xFF;
    WriteFile(a, a_image);
    auto damaged = MakeArchiveAssetSource({a.string(), b.string()}, kKey);
    EXPECT_EQ(damaged->Read("image/map.png"), Pattern(50, 3));
    EXPECT_FALSE(damaged->Read("sound/catch.wav"));
    EXPECT_EQ(damaged->Read("image/title.png"), Pattern(30, 4));
}

TEST(ArchiveFolder, PackerTakesEveryFileUnderTheFolderByItsRelativePath) {
    TempDir dir;
    WriteFile(dir.path() / "image/footprint/deer.png", Pattern(20, 1));
    WriteFile(dir.path() / "sound/miss.wav", Pattern(10, 2));
    WriteFile(dir.path() / "top.txt", {});
    std::string error;
    auto files = CollectFolder(dir.path().string(), &error);
    ASSERT_TRUE(files) << error;
    std::set<std::string> paths;
    // Gathered in a set, so the test does not depend on the order in which the folder is walked.
    for (const PackFile& f : *files) paths.insert(f.path);
    EXPECT_EQ(paths,
              (std::set<std::string>{"image/footprint/deer.png", "sound/miss.wav", "top.txt"}));
    auto source = MakeMemoryArchiveAssetSource(Pack(*files), kKey);
    EXPECT_EQ(source->Read("image/footprint/deer.png"), Pattern(20, 1));

    auto missing = CollectFolder((dir.path() / "not-yet").string(), &error);
    // A folder that does not exist counts as an empty one and is not an error.
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
}

// The archive the build packs beside the game, opened with the game's key, holds every asset the
// game loads: the start-up catalogue as LoadAssets asks for it, and those loaded on first need.
class BuiltArchive : public HeadlessTest {};

TEST_F(BuiltArchive, HoldsEveryAssetTheGameLoads) {
    LoadAssets();
    // These are not loaded by LoadAssets and leave no call in the trace, so they are listed by
    // hand. Another asset loaded on first need has to be added here to be covered.
    std::set<std::string> paths = {"sound/Frostmere.ogg",    "sound/result.ogg",
                                   "sound/finish_sound.mp3", "image/icon64.png",
                                   "image/icon32.png",       "image/icon16.png"};
    for (const char* call : {"LoadImageFile", "LoadImageGrid", "LoadSound", "LoadMusic"})
        for (const KitCall& c : Calls(call)) {
            // The path is the first quoted text in the arguments. Without any quote, first + 1
            // wraps to 0 and the second search fails too, so the assertion below catches that
            // case.
            const auto first = c.args.find('"'), second = c.args.find('"', first + 1);
            ASSERT_NE(second, std::string::npos) << c.args;
            paths.insert(c.args.substr(first + 1, second - first - 1));
        }
    // Guards against a trace that yields no paths, with which the loop below would check next to
    // nothing. Six come from the list above, so at least 33 must come from the calls.
    EXPECT_GE(paths.size(), 39u);

    ASSERT_TRUE(fs::exists(FROSTMERE_ARCHIVE_FILE)) << FROSTMERE_ARCHIVE_FILE;
    auto source = MakeArchiveAssetSource(FROSTMERE_ARCHIVE_FILE, FROSTMERE_ARCHIVE_KEY);
    for (const std::string& path : paths) {
        const auto bytes = source->Read(path);
        // An entry that is present but empty counts as missing, since no asset the game loads is
        // an empty file.
        EXPECT_TRUE(bytes && !bytes->empty()) << path << " is missing from the archive";
    }
}

}  // namespace
