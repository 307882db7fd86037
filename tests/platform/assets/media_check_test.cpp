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
#include "platform/assets/media_budget.h"
#include "platform/sdl_audio/sdl_chunk_decoder.h"
#include "screens/temp_dir.h"
#include "support/forged_media.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Staged loads an asset from the build's staging folder, and the tests use it whole or break a
// copy and hand it to the checks, which return a verdict and explain it through `why`. Damage that
// should be caught by something other than a checksum is resealed first, by ResealPngChunk or the
// forged helpers, so the intended reason is the one reported. The last two tests leave the checks
// for the running total of decoded bytes, which is shared between calls and has to be reset around
// use, and for the folder reader. A path that can't be opened yields empty bytes here, not an
// error.
Bytes Staged(const std::string& path) {
    std::ifstream in(fs::path(FROSTMERE_ARCHIVE_STAGING) / path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites four bytes in place, most significant first as PNG stores its numbers; the caller
// must make sure that `at + 3` lies inside the buffer.
void PutBe32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
// The CRC of the chunk whose length field is at `at`, made right again.
void ResealPngChunk(Bytes& b, std::size_t at) {
    // The length is taken from the bytes themselves, so this only works on a chunk whose length
    // field is still true; a damaged one would send the CRC past the buffer.
    const uint32_t length = uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 |
                            uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]};
    // A PNG chunk is length, type, data, CRC, and the CRC covers type and data but not the length.
    // For the header chunk at 8 with 13 data bytes it sums the 17 bytes from 12 to 28 and is
    // stored at 29.
    PutBe32(b, at + 8 + length, static_cast<uint32_t>(crc32(0, b.data() + at + 4, length + 4)));
}

TEST(MediaCheck, EveryAssetOfTheBuildPasses) {
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(FROSTMERE_ARCHIVE_STAGING)) {
        if (!e.is_regular_file()) continue;
        // Made relative because Staged puts the staging folder in front again.
        const std::string rel = fs::relative(e.path(), FROSTMERE_ARCHIVE_STAGING).string();
        const Bytes b = Staged(rel);
        std::string why;
        // Whatever lacks the exact extension .png is checked as a sound, so a file of another kind
        // in the staging folder fails this test.
        const bool ok = e.path().extension() == ".png"
                            ? media::CheckPicture(b.data(), b.size(), &why)
                            : media::CheckSound(b.data(), b.size(), &why);
        EXPECT_TRUE(ok) << rel << ": " << why;
        ++checked;
    }
    // Keeps the test from passing on an empty or nearly empty folder, where the loop would have
    // nothing to refuse.
    EXPECT_GT(checked, 20);
}

TEST(MediaCheck, DamagedOrOversizedPicturesAreRefused) {
    const Bytes good = Staged("image/icon16.png");
    ASSERT_TRUE(media::CheckPng(good.data(), good.size()));
    // Signature of 8 bytes, then the header chunk: 12 bytes of length, type and CRC around 13 of
    // data. The next chunk therefore starts at 33. Being a constant, it can be read in the lambdas
    // below without a capture.
    const std::size_t second_chunk = 8 + 12 + 13;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must stay free of captures.
        void (*damage)(Bytes&);
        const char* reason;
    };
    const Case cases[] = {
        // One flipped bit in a chunk length (a bKGD of 6 read as 16390 once looped libpng).
        {"length flipped", [](Bytes& b) { b[second_chunk + 2] ^= 0x40; }, "beyond the file"},
        {"data bit flipped", [](Bytes& b) { b[second_chunk + 9] ^= 0x01; }, "CRC"},
        {"65535 x 65535 claimed",
         [](Bytes& b) {
             // Width and height are the first two fields of the header's data, at 8 + 4 + 4 = 16
             // and at 20. The chunk is resealed afterwards, as otherwise the picture would be
             // refused for its CRC and the size limit would go untested.
             PutBe32(b, 16, 65535);
             PutBe32(b, 20, 65535);
             ResealPngChunk(b, 8);
         },
         "too large"},
        {"cut short", [](Bytes& b) { b.erase(b.end() - 5, b.end()); }, "cut short"},
        {"no IEND", [](Bytes& b) { b.erase(b.end() - 12, b.end()); }, "cut short"},
        {"not a PNG", [](Bytes& b) { b[1] = 'J'; }, "not a PNG"},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so no damage carries over into the next one.
        Bytes b = good;
        c.damage(b);
        std::string why;
        EXPECT_FALSE(media::CheckPicture(b.data(), b.size(), &why)) << c.name;
        // Checking the reason as well as the refusal shows that the intended check caught the
        // damage and not some other one.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(MediaCheck, DamagedSoundsAreRefused) {
    const Bytes ogg = Staged("sound/result.ogg");
    const Bytes wav = Staged("sound/catch.wav");
    ASSERT_TRUE(media::CheckSound(ogg.data(), ogg.size()));
    ASSERT_TRUE(media::CheckSound(wav.data(), wav.size()));
    Bytes flipped = ogg;
    // The page checksum is left as it was, so this single flipped bit no longer agrees with it.
    flipped[ogg.size() / 2] ^= 0x10;
    Bytes cut = ogg;
    cut.resize(ogg.size() - 100);
    Bytes wav_long = wav;
    // In a WAV whose 16-byte format chunk comes first and is followed directly by the data chunk,
    // the data size sits at 12 + 8 + 16 + 4 = 40, low byte first. Setting the two low bytes makes
    // it claim at least 65535 bytes.
    wav_long[40] = 0xff;  // the data chunk's size, far beyond the file
    wav_long[41] = 0xff;
    Bytes wav_mono0 = wav;
    // The channel count is the second 16-bit field of the format chunk: 12 + 8 + 2 = 22.
    wav_mono0[22] = 0;  // no channels
    wav_mono0[23] = 0;
    for (const Bytes* b : {&flipped, &cut, &wav_long, &wav_mono0}) {
        std::string why;
        EXPECT_FALSE(media::CheckSound(b->data(), b->size(), &why)) << why;
    }
}

// A last granule position of 2^40, its page CRC made right: the file passes every structure
// check, and the decoder once reserved 2^40 x 4 bytes for it and aborted the game from its
// worker thread. Its length now refuses it; the decoder, handed it anyway, stays bounded.
TEST(MediaCheck, ASoundThatClaimsAnEnormousLengthDecodesWithoutReservingIt) {
    const Bytes ogg = forged::OggLasting(Staged("sound/result.ogg"), uint64_t{1} << 40);
    // The structure check alone must accept the file; this proves that the refusal on the next
    // line comes from the claimed length and not from a broken page.
    ASSERT_TRUE(media::CheckOgg(ogg.data(), ogg.size()));
    EXPECT_FALSE(media::CheckSound(ogg.data(), ogg.size()));

    auto decoder = ChunkDecoder::Open(ogg, PcmFormat{});
    ASSERT_NE(decoder, nullptr);
    decoder->StartWorker();
    const std::vector<Uint8> samples = decoder->TakeSamples();
    // The samples are counted in bytes, so the bound is 64 MiB, against the 4 TiB that 2^40 frames
    // of 4 bytes would take.
    EXPECT_LT(samples.size(), 64u << 20);
}

// Files that are whole and well formed but would make a decoder stretch, multiply or run on:
// each is refused from its headers, before any decoding.
TEST(MediaCheck, SoundsBeyondTheBoundsAreRefusedFromTheirHeaders) {
    const Bytes ogg = Staged("sound/Frostmere.ogg");
    const Bytes mp3 = Staged("sound/finish_sound.mp3");
    Bytes not_vorbis = ogg;
    // An Ogg page header has 27 fixed bytes, the last of which counts the entries of the segment
    // table that follows. The first packet begins after that table with a type byte and then the
    // codec's name, so with one entry the 'v' is at 27 + 1 + 1 = 29.
    not_vorbis[27 + not_vorbis[26] + 1] = 'x';  // "xorbis"
    // Without a new checksum the page would be refused as damaged before its codec mattered.
    forged::ResealOgg(not_vorbis);
    Bytes mp3_junk = forged::Mp3(10);
    // Offset 360 is the boundary after five frames of 72 bytes; if the forged frames change size,
    // this has to follow.
    mp3_junk.insert(mp3_junk.begin() + 72 * 5, {'j', 'u', 'n', 'k'});
    Bytes mp3_cut = forged::Mp3(10);
    // Ten bytes are less than one frame, so the last frame is left incomplete.
    mp3_cut.resize(mp3_cut.size() - 10);
    Bytes mp3_mixed = mp3;
    // These frames are sound in themselves; only following a file of another format makes them
    // wrong.
    const Bytes other_rate = forged::Mp3(3);
    mp3_mixed.insert(mp3_mixed.end(), other_rate.begin(), other_rate.end());
    const Bytes flac = {'f', 'L', 'a', 'C', 0, 0, 0, 34};
    // One limit is for sounds decoded whole, the other for music. The rows that pair them give the
    // same bytes both limits, so 100 s passes as music and is refused when decoded whole.
    const double whole = media::kMaxWholeSeconds, music = media::kMaxMusicSeconds;
    struct Case {
        const char* name;
        Bytes bytes;
        double max_seconds;
        const char* reason;  // nullptr: accepted
    };
    // Ogg lengths are given as granule positions, so 200 * 44100 means 200 s only for a source at
    // 44100 Hz. The WAV at 1 Hz would also last 33000 s, yet its message has to name the rate.
    const Case cases[] = {
        {"the title music", ogg, whole, nullptr},
        {"the finishing sound", mp3, whole, nullptr},
        {"Ogg at 1 Hz", forged::OggClaiming(ogg, 1), music, "sample rate"},
        {"Ogg at 7999 Hz", forged::OggClaiming(ogg, 7999), music, "sample rate"},
        {"Ogg at 400 kHz", forged::OggClaiming(ogg, 400000), music, "sample rate"},
        {"Ogg of three channels", forged::OggClaiming(ogg, 44100, 3), music, "channels"},
        {"Ogg of 200 s", forged::OggLasting(ogg, 200 * 44100), music, "longer"},
        {"Ogg of 100 s as music", forged::OggLasting(ogg, 100 * 44100), music, nullptr},
        {"Ogg of 100 s decoded whole", forged::OggLasting(ogg, 100 * 44100), whole, "longer"},
        {"Ogg of another codec", not_vorbis, music, "not Ogg Vorbis"},
        {"WAV at 1 Hz", forged::Wav(1, 1, 8, 33000), music, "sample rate"},
        {"WAV at 192 kHz", forged::Wav(192000, 2, 16, 1000), whole, nullptr},
        {"WAV of three channels", forged::Wav(44100, 3, 16, 100), music, "channels"},
        {"WAV of 91 s decoded whole", forged::Wav(8000, 1, 8, 91 * 8000), whole, "longer"},
        {"WAV of 91 s as music", forged::Wav(8000, 1, 8, 91 * 8000), music, nullptr},
        {"MP3 of 94 s decoded whole", forged::Mp3(1300), whole, "longer"},
        {"MP3 of 94 s as music", forged::Mp3(1300), music, nullptr},
        {"MP3 with junk between frames", mp3_junk, music, "not an MP3 frame"},
        {"MP3 cut short", mp3_cut, music, "cut short"},
        {"MP3 changing its rate", mp3_mixed, music, "different formats"},
        {"FLAC", flac, music, "not an Ogg, WAV or MP3"},
    };
    for (const Case& c : cases) {
        std::string why;
        media::SoundShape shape;
        const bool ok =
            media::CheckSound(c.bytes.data(), c.bytes.size(), &why, c.max_seconds, &shape);
        if (!c.reason) {
            EXPECT_TRUE(ok) << c.name << ": " << why;
            // An accepted file must also report its length through `shape`, not just pass.
            EXPECT_GT(shape.seconds, 0) << c.name;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

// Twenty pictures of the largest size passed their checks one by one and cost 2.7 GB.
TEST(DecodedTotal, WhatWouldPassTheCapIsMissingWithOneLine) {
    // The total is kept between calls, so it is cleared first to make the sums below hold whatever
    // ran earlier.
    media::ResetDecoded();
    const std::size_t largest = std::size_t{4} * media::kMaxPictureSide * media::kMaxPictureSide;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(media::TakeDecoded("image/first.png", largest));
    EXPECT_FALSE(media::TakeDecoded("image/second.png", largest));
    // Fills the total exactly to the cap, which is allowed. It fits only if the refused second
    // picture was not counted.
    EXPECT_TRUE(media::TakeDecoded("sound/fills.wav", media::kMaxDecodedTotal - largest));
    EXPECT_FALSE(media::TakeDecoded("sound/one_more.wav", 1));
    // Comparing the whole text shows that each refusal prints one line and that accepted files
    // print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "frostmere: image/second.png: the decoded pictures and sounds would pass 96 MB; "
              "left out\n"
              "frostmere: sound/one_more.wav: the decoded pictures and sounds would pass 96 MB; "
              "left out\n");
    media::ResetDecoded();  // a new start of the kit
    EXPECT_TRUE(media::TakeDecoded("image/first.png", largest));
    media::ResetDecoded();
}

TEST(FolderAssets, WhatIsNotASmallRegularFileIsAMissingAsset) {
    TempWorkingDir dir;
    fs::create_directories("assets/image");
    std::ofstream("assets/image/ok.png") << "bytes";
    fs::create_directory("assets/image/folder.png");
    // Nobody ever writes to this pipe, so a reader that simply opened it would wait forever.
    ASSERT_EQ(::mkfifo("assets/image/fifo.png", 0600), 0);
    {
        const int fd = ::open("huge", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);  // sparse: nothing is written
        ::close(fd);
    }
    // The target is built from the folder's path because a relative one would be resolved from
    // assets/image, where the link lives.
    fs::create_symlink(dir.path() / "huge", "assets/image/huge.png");
    const auto source = MakeFolderAssetSource("assets");
    EXPECT_TRUE(source->Read("image/ok.png").has_value());
    // Covers a directory, a pipe, a link to an oversized file and a path that climbs out of the
    // assets folder.
    for (const char* path : {"image/folder.png", "image/fifo.png", "image/huge.png", "../huge"})
        EXPECT_FALSE(source->Read(path).has_value()) << path;
}

}  // namespace
