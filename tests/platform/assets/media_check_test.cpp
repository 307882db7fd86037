// SPDX-License-Identifier: MIT
// Pictures and sounds damaged the ways that once hung, aborted or bloated the game, made here from
// the build's own assets; and the assets folder's reader against what may stand in a file's place.
#include "platform/assets/media_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/sdl_audio/sdl_chunk_decoder.h"
#include "screens/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes Staged(const std::string& path) {
    std::ifstream in(fs::path(FROSTMERE_ARCHIVE_STAGING) / path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutBe32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
// The CRC of the chunk whose length field is at `at`, made right again.
void ResealPngChunk(Bytes& b, std::size_t at) {
    const uint32_t length = uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 |
                            uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]};
    PutBe32(b, at + 8 + length, static_cast<uint32_t>(crc32(0, b.data() + at + 4, length + 4)));
}

TEST(MediaCheck, EveryAssetOfTheBuildPasses) {
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(FROSTMERE_ARCHIVE_STAGING)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), FROSTMERE_ARCHIVE_STAGING).string();
        const Bytes b = Staged(rel);
        std::string why;
        const bool ok = e.path().extension() == ".png"
                            ? media::CheckPicture(b.data(), b.size(), &why)
                            : media::CheckSound(b.data(), b.size(), &why);
        EXPECT_TRUE(ok) << rel << ": " << why;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST(MediaCheck, DamagedOrOversizedPicturesAreRefused) {
    const Bytes good = Staged("image/icon16.png");
    ASSERT_TRUE(media::CheckPng(good.data(), good.size()));
    const std::size_t second_chunk = 8 + 12 + 13;
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        const char* reason;
    };
    const Case cases[] = {
        // One flipped bit in a chunk length (a bKGD of 6 read as 16390 once looped libpng).
        {"length flipped", [](Bytes& b) { b[second_chunk + 2] ^= 0x40; }, "beyond the file"},
        {"data bit flipped", [](Bytes& b) { b[second_chunk + 9] ^= 0x01; }, "CRC"},
        {"65535 x 65535 claimed",
         [](Bytes& b) {
             PutBe32(b, 16, 65535);
             PutBe32(b, 20, 65535);
             ResealPngChunk(b, 8);
         },
         "too large"},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 5); }, "cut short"},
        {"no IEND", [](Bytes& b) { b.resize(b.size() - 12); }, "cut short"},
        {"not a PNG", [](Bytes& b) { b[1] = 'J'; }, "not a PNG"},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        std::string why;
        EXPECT_FALSE(media::CheckPicture(b.data(), b.size(), &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

// The pages of an Ogg file, where each begins.
std::vector<std::size_t> OggPages(const Bytes& b) {
    std::vector<std::size_t> pages;
    for (std::size_t pos = 0; pos + 27 <= b.size();) {
        pages.push_back(pos);
        const unsigned segments = b[pos + 26];
        std::size_t body = 0;
        for (unsigned i = 0; i < segments; ++i) body += b[pos + 27 + i];
        pos += 27 + segments + body;
    }
    return pages;
}

TEST(MediaCheck, DamagedSoundsAreRefused) {
    const Bytes ogg = Staged("sound/result.ogg");
    const Bytes wav = Staged("sound/catch.wav");
    ASSERT_TRUE(media::CheckSound(ogg.data(), ogg.size()));
    ASSERT_TRUE(media::CheckSound(wav.data(), wav.size()));
    Bytes flipped = ogg;
    flipped[ogg.size() / 2] ^= 0x10;
    Bytes cut = ogg;
    cut.resize(ogg.size() - 100);
    Bytes wav_long = wav;
    wav_long[40] = 0xff;  // the data chunk's size, far beyond the file
    wav_long[41] = 0xff;
    Bytes wav_mono0 = wav;
    wav_mono0[22] = 0;  // no channels
    wav_mono0[23] = 0;
    for (const Bytes* b : {&flipped, &cut, &wav_long, &wav_mono0}) {
        std::string why;
        EXPECT_FALSE(media::CheckSound(b->data(), b->size(), &why)) << why;
    }
}

// A last granule position of 2^40, its page CRC made right: the file passes every check, and the
// decoder once reserved 2^40 x 4 bytes for it and aborted the game from its worker thread.
TEST(MediaCheck, ASoundThatClaimsAnEnormousLengthDecodesWithoutReservingIt) {
    Bytes ogg = Staged("sound/result.ogg");
    const std::size_t last = OggPages(ogg).back();
    for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = i == 5 ? 1 : 0;  // granule = 2^40
    ogg_page page;
    page.header = ogg.data() + last;
    page.header_len = 27 + ogg[last + 26];
    page.body = ogg.data() + last + page.header_len;
    page.body_len = static_cast<long>(ogg.size() - last) - page.header_len;
    ogg_page_checksum_set(&page);
    ASSERT_TRUE(media::CheckSound(ogg.data(), ogg.size()));

    auto decoder = ChunkDecoder::Open(ogg, PcmFormat{});
    ASSERT_NE(decoder, nullptr);
    decoder->StartWorker();
    const std::vector<Uint8> samples = decoder->TakeSamples();
    EXPECT_LT(samples.size(), 64u << 20);
}

TEST(FolderAssets, WhatIsNotASmallRegularFileIsAMissingAsset) {
    TempWorkingDir dir;
    fs::create_directories("assets/image");
    std::ofstream("assets/image/ok.png") << "bytes";
    fs::create_directory("assets/image/folder.png");
    ASSERT_EQ(::mkfifo("assets/image/fifo.png", 0600), 0);
    {
        const int fd = ::open("huge", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);  // sparse: nothing is written
        ::close(fd);
    }
    fs::create_symlink(dir.path() / "huge", "assets/image/huge.png");
    const auto source = MakeFolderAssetSource("assets");
    EXPECT_TRUE(source->Read("image/ok.png").has_value());
    for (const char* path : {"image/folder.png", "image/fifo.png", "image/huge.png", "../huge"})
        EXPECT_FALSE(source->Read(path).has_value()) << path;
}

}  // namespace
