// SPDX-License-Identifier: MIT
#include "platform/sdl_audio/sdl_chunk_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/background_thread.h"
#include "platform/sdl_audio/sdl_ogg_memory.h"

namespace {

constexpr int kDecodeBytes = 1 << 14;
// The longest sound of ours decodes to about 21 MB; a file that decodes to more is damaged.
constexpr std::size_t kMaxDecodedBytes = 256u << 20;
// Vorbis packs 16-bit PCM about tenfold; a length claimed beyond this ratio is not reserved.
constexpr std::size_t kMaxReserveRatio = 64;

}  // namespace

struct ChunkDecoder::Job {
    OggMemory cursor;
    OggVorbis_File file{};
    PcmFormat device;
    std::size_t max_bytes = 0;  // of 16-bit samples as decoded
    ~Job() { ov_clear(&file); }
};

bool IsOggVorbis(const AssetBytes& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

std::unique_ptr<ChunkDecoder> ChunkDecoder::Open(AssetBytes bytes, PcmFormat device,
                                                 double max_seconds) {
    if (!IsOggVorbis(bytes)) return nullptr;
    auto job = std::make_unique<Job>();
    job->cursor.bytes = std::make_shared<const AssetBytes>(std::move(bytes));
    job->device = device;
    // The headers are read here, so a broken file fails the load at once as it always did.
    // On failure libvorbisfile has cleared the file already; clearing it again is harmless.
    if (OpenOggMemory(job->cursor, job->file) != 0) return nullptr;
    const vorbis_info* info = ov_info(&job->file, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) return nullptr;
    const double most = (max_seconds + 1) * static_cast<double>(info->rate) * info->channels * 2;
    job->max_bytes = static_cast<std::size_t>(std::min(most, double{kMaxDecodedBytes}));
    std::unique_ptr<ChunkDecoder> decoder(new ChunkDecoder(std::move(job)));
    decoder->seconds_ = std::max(0.0, ov_time_total(&decoder->job_->file, -1));
    return decoder;
}

void ChunkDecoder::Decode() {
    if (job_ && !worker_.joinable()) Run();
}

void ChunkDecoder::StartWorker() {
#ifdef __EMSCRIPTEN__
    // The page runs without threads: the sound is decoded here, before the load returns.
    Decode();
#else
    if (job_ && !worker_.joinable()) worker_ = std::thread(&ChunkDecoder::Run, this);
#endif
}

ChunkDecoder::ChunkDecoder(std::unique_ptr<Job> job) : job_(std::move(job)) {}

ChunkDecoder::~ChunkDecoder() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

std::vector<Uint8> ChunkDecoder::TakeSamples() {
    if (worker_.joinable()) worker_.join();
    return std::move(samples_);
}

void ChunkDecoder::Run() {
    GiveWayToTheFrame(Wanted::later);
    // Nothing may leave the worker thread: std::terminate would end the game.
    try {
        DecodeAll(*job_);
    } catch (...) {
        samples_.clear();
    }
    job_.reset();  // the compressed bytes are not needed any more
    done_.store(true, std::memory_order_release);
}

void ChunkDecoder::DecodeAll(Job& job) {
    const vorbis_info* info = ov_info(&job.file, -1);
    SDL_AudioStream* convert = nullptr;
    const bool as_decoded = info->rate == job.device.rate &&
                            info->channels == job.device.channels &&
                            job.device.format == AUDIO_S16SYS;
    if (!as_decoded) {
        convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels),
                                     static_cast<int>(info->rate), job.device.format,
                                     static_cast<Uint8>(job.device.channels), job.device.rate);
    }
    std::vector<Uint8> pcm;
    // The whole track at once, guessed from its length; a wrong guess only costs a regrowth.
    // The length is what the last page claims: reserved only as far as the file could hold it.
    const ogg_int64_t frames = ov_pcm_total(&job.file, -1);
    const std::size_t most =
        std::min(job.cursor.bytes->size() * kMaxReserveRatio, kMaxDecodedBytes);
    if (frames > 0 && !convert &&
        static_cast<uint64_t>(frames) <= most / 2 / static_cast<unsigned>(info->channels))
        pcm.reserve(static_cast<size_t>(frames) * static_cast<unsigned>(info->channels) * 2);
    std::vector<char> block(kDecodeBytes);
    std::size_t decoded = 0;
    bool ok = as_decoded || convert;
    while (ok && !cancel_.load(std::memory_order_relaxed)) {
        int section = 0;
        const long n = ov_read(&job.file, block.data(), kDecodeBytes,
                               SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (n == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        if (n <= 0) break;           // the end, or damage: what came before it still plays
        decoded += static_cast<size_t>(n);
        if (decoded > job.max_bytes) break;
        if (convert)
            ok = SDL_AudioStreamPut(convert, block.data(), static_cast<int>(n)) == 0;
        else
            pcm.insert(pcm.end(), block.begin(), block.begin() + n);
    }
    if (ok && convert && !cancel_) {
        SDL_AudioStreamFlush(convert);
        pcm.resize(static_cast<size_t>(SDL_AudioStreamAvailable(convert)));
        const int got = SDL_AudioStreamGet(convert, pcm.data(), static_cast<int>(pcm.size()));
        pcm.resize(static_cast<size_t>(std::max(got, 0)));
    }
    if (convert) SDL_FreeAudioStream(convert);
    if (ok && !cancel_) samples_ = std::move(pcm);
}
