// SPDX-License-Identifier: MIT
#include "encode.h"

#include <lame/lame.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sounds {

namespace {

// Turns finished float samples into WAV, Ogg Vorbis or MP3 files. Each writer first opens its
// target here, which creates missing folders and empties an existing file, so an error later on
// leaves an incomplete file behind. WAV bytes are laid out by hand, while the other two formats go
// through libvorbis with libogg and through LAME, whose state is released by hand. Errors are
// thrown as runtime_error; a failed write stays marked on the stream, so one check after the last
// write covers the earlier ones.
std::ofstream openForWriting(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    return out;
}

void put16(std::ofstream& out, std::uint16_t v) {
    // Low byte first, as WAV requires, whatever the machine's own order: 44100, or 0xAC44, becomes
    // 44 AC.
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::int16_t toPcm16(float v) {
    // Clamp before the cast, since converting a float outside the integer's range is undefined.
    // The scale is symmetric: -1 becomes -32767, and -32768 is not used.
    float scaled = std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    return static_cast<std::int16_t>(scaled);
}

void writePage(std::ofstream& out, const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

void writeWav(const std::string& path, const Mono& samples) {
    auto out = openForWriting(path);
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 36 bytes of remaining header plus the
    // samples. One second of sound is 88200 data bytes, so 88236 is written.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (float v : samples) put16(out, static_cast<std::uint16_t>(toPcm16(v)));
    if (!out) throw std::runtime_error("write failed: " + path);
}

// The encoding loop of xiph's encoder_example.c, fed from memory.
void writeOgg(const std::string& path, const Stereo& samples, float quality, int serial) {
    auto out = openForWriting(path);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis encoder refused its settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", std::filesystem::path(path).stem().c_str());
    vorbis_comment_add_tag(&comment, "ARTIST", "Frostmere");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    // A decoder needs all three headers, in this order, before any audio.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces out even a part-filled page, so that the audio starts on a page of its own,
    // as Ogg Vorbis demands.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) writePage(out, page);

    constexpr std::size_t kChunk = 4096;
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // For 10000 frames n is 4096, 4096, 1808 and then 0, which tells the encoder that the
        // input is over.
        std::size_t n = std::min(kChunk, samples.frames() - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // frames() reports the left channel's length, so the right one must be at least as
            // long.
            std::copy_n(samples.left.begin() + done, n, buffer[0]);
            std::copy_n(samples.right.begin() + done, n, buffer[1]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here, because the bitrate manager hands the packets out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(out, page);
                    // The loop ends with the page marked as last, not with the last sample: the
                    // encoder still holds blocks back when the input runs out.
                    if (ogg_page_eos(&page) != 0) ended = true;
                }
            }
        }
    }
    // The info goes last, because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!out) throw std::runtime_error("write failed: " + path);
}

void writeMp3(const std::string& path, const Stereo& samples, int kbps) {
    auto out = openForWriting(path);
    lame_t lame = lame_init();
    if (lame == nullptr) throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 2);
    // Tags would carry encoder details we do not want; the stream alone is enough to play.
    lame_set_write_id3tag_automatic(lame, 0);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("lame refused its settings");
    }
    std::vector<float> interleaved(samples.frames() * 2);
    for (std::size_t i = 0; i < samples.frames(); ++i) {
        interleaved[2 * i] = samples.left[i];
        interleaved[2 * i + 1] = samples.right[i];
    }
    // LAME's worst case, 1.25 bytes per frame plus 7200: 44100 frames need 62325 bytes. The
    // constant part also leaves room for the flush.
    std::vector<unsigned char> buffer(samples.frames() * 5 / 4 + 7200);
    int bytes = lame_encode_buffer_interleaved_ieee_float(
        lame, interleaved.data(), static_cast<int>(samples.frames()), buffer.data(),
        static_cast<int>(buffer.size()));
    if (bytes < 0) {
        lame_close(lame);
        throw std::runtime_error("lame failed to encode " + path);
    }
    out.write(reinterpret_cast<const char*>(buffer.data()), bytes);
    // The flush pads and returns the frames LAME still holds. It reuses the buffer, so the first
    // batch must already be written.
    bytes = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    lame_close(lame);
    if (bytes < 0) throw std::runtime_error("lame failed to flush " + path);
    out.write(reinterpret_cast<const char*>(buffer.data()), bytes);
    if (!out) throw std::runtime_error("write failed: " + path);
}

}  // namespace sounds
