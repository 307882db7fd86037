// SPDX-License-Identifier: MIT
#include "platform/sdl_audio/sdl_audio.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

#include "platform/assets/asset_source.h"
#include "platform/assets/media_budget.h"
#include "platform/assets/media_check.h"
#include "platform/sdl_audio/sdl_levels.h"

namespace {

constexpr int kFirstChannels = 32;
// Ogg sounds this long (music rather than an effect) decode on a worker.
constexpr double kBackgroundDecodeSeconds = 2.0;
// 512 frames, about 12 ms: SDL waits two buffers for the device to drain when it closes.
constexpr int kDeviceFrames = 512;
constexpr int kMaxChannels = 256;

// Set on the audio thread when any channel stops; the game thread then looks for one-shot
// sounds to free. Nothing is freed on the audio thread.
std::atomic<bool> g_channel_finished{false};

void OnChannelFinished(int) {
    g_channel_finished = true;
}

#ifndef __EMSCRIPTEN__
void Unheard(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints eight lines of its own when there is no sound card; the game says what matters
// itself. Set in the library SDL loads too, which stays loaded for it.
void QuietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(Unheard);
        return true;
    }();
    (void)done;
}
#endif

Mix_Chunk* DecodeChunk(const AssetBytes& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // decodes everything before returning
}

// The device's format, or false when no device is open.
bool DeviceFormat(PcmFormat& device) {
    int channels = 0;
    if (Mix_QuerySpec(&device.rate, &device.format, &channels) == 0) return false;
    device.channels = channels;
    return true;
}

// An asset's bytes once they passed every check for a sound of at most `max_seconds`; a file
// over a bound is said in one line, a damaged one is only missing as it always was.
std::optional<AssetBytes> ReadSound(const std::string& path, double max_seconds,
                                    media::SoundShape* shape) {
    auto bytes = ReadAsset(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    std::string why;
    if (!media::CheckSound(bytes->data(), bytes->size(), &why, max_seconds, shape)) {
        media::SayLeftOut(path, why);
        return std::nullopt;
    }
    return bytes;
}

// What a sound of `shape` takes once converted to the device's format.
std::size_t DecodedBytes(const media::SoundShape& shape, const PcmFormat& device) {
    const double frames = (shape.seconds + 1) * device.rate;
    return static_cast<std::size_t>(frames * device.channels * SDL_AUDIO_BITSIZE(device.format) /
                                    8);
}

bool PlaysChunk(int channel, const Mix_Chunk* chunk) {
    return Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
}

}  // namespace

bool SdlAudio::Open() {
    AwaitClosed();
    frame_presented_ = false;
#ifndef __EMSCRIPTEN__
    QuietAlsa();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kDeviceFrames) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kFirstChannels);
    g_channel_finished = false;
    Mix_ChannelFinished(OnChannelFinished);
    streams_.Open();
    open_ = true;
    return true;
}

void SdlAudio::Close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    streams_.Close();
    Mix_ChannelFinished(nullptr);
    // A decode still running is cancelled, not waited out; the chunks go before the device.
    chunks_.clear();
    musics_.clear();
    file_sounds_.clear();
    mixer_owner_ = -1;
    open_ = false;
    closing_ = true;
#ifdef __EMSCRIPTEN__
    Mix_CloseAudio();  // no threads in the page
#else
    closer_ = std::thread([] {
        Mix_CloseAudio();
        SDL_TLSCleanup();  // SDL frees a thread's own data only for the threads it made
    });
#endif
}

void SdlAudio::AwaitClosed() {
    if (!closing_) return;
    if (closer_.joinable()) closer_.join();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    closing_ = false;
}

int SdlAudio::LoadSound(const std::string& path, int buffers) {
    if (!open_) return -1;
    media::SoundShape shape;
    auto bytes = ReadSound(path, media::kMaxWholeSeconds, &shape);
    PcmFormat device;
    if (!bytes || !DeviceFormat(device) || !media::TakeDecoded(path, DecodedBytes(shape, device)))
        return -1;
    Chunk c;
    if (IsOggVorbis(*bytes)) {
        c.decoder = ChunkDecoder::Open(std::move(*bytes), device, media::kMaxWholeSeconds);
        if (!c.decoder) return -1;
        if (c.decoder->Seconds() >= kBackgroundDecodeSeconds) {
            // On its worker, once the first frame is out: the frame comes first.
            if (frame_presented_) c.decoder->StartWorker();
        } else {
            c.decoder->Decode();
            TakeDecoded(c);
            if (!c.chunk) return -1;
        }
    } else {
        c.chunk.reset(DecodeChunk(*bytes));
        if (!c.chunk) return -1;
    }
    c.buffers = std::clamp(buffers, 1, 16);
    chunks_[next_handle_] = std::move(c);
    return next_handle_++;
}

int SdlAudio::LoadMusic(const std::string& path) {
    if (!open_) return -1;
    auto bytes = ReadSound(path, media::kMaxMusicSeconds, nullptr);
    if (!bytes) return -1;
    Music m;
    m.bytes = std::make_shared<const AssetBytes>(std::move(*bytes));
    // Streamed: the music reads its bytes while it plays, so they stay with the handle.
    SDL_RWops* rw = SDL_RWFromConstMem(m.bytes->data(), static_cast<int>(m.bytes->size()));
    m.music.reset(rw ? Mix_LoadMUS_RW(rw, 1) : nullptr);
    if (!m.music) return -1;
    musics_[next_handle_] = std::move(m);
    return next_handle_++;
}

int SdlAudio::PlayChunkOnce(Mix_Chunk* chunk, int loops) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    const int have = Mix_AllocateChannels(-1);
    if (channel < 0 && have < kMaxChannels) {
        Mix_AllocateChannels(std::min(have * 2, kMaxChannels));
        channel = Mix_PlayChannel(-1, chunk, loops);
    }
    return channel;
}

void SdlAudio::ForgetEndedPlays(Chunk& c) {
    std::erase_if(c.channels, [&](int ch) { return !PlaysChunk(ch, c.chunk.get()); });
}

void SdlAudio::TakeDecoded(Chunk& c) {
    c.samples = c.decoder->TakeSamples();
    c.decoder.reset();
    // The chunk plays the samples where they are; they are freed with the handle.
    if (!c.samples.empty())
        c.chunk.reset(Mix_QuickLoad_RAW(c.samples.data(), static_cast<Uint32>(c.samples.size())));
}

void SdlAudio::FinishDecodes() {
    for (auto& [h, c] : chunks_) {
        if (!c.decoder || !c.decoder->Done()) continue;
        TakeDecoded(c);
        if (c.play_when_ready) PlayChunk(c, c.loop_when_ready, true);
        c.play_when_ready = false;
    }
}

void SdlAudio::Play(int sound, PlayType type, bool from_start) {
    const bool loop = type == PlayType::loop;
    if (auto m = musics_.find(sound); m != musics_.end()) {
        PlayMusic(sound, m->second, loop, from_start);
        return;
    }
    auto it = chunks_.find(sound);
    if (it == chunks_.end()) return;
    FinishDecodes();
    Chunk& c = it->second;
    if (c.decoder) {
        // Remembered, and started once the samples are there; further plays meanwhile are one.
        c.play_when_ready = true;
        c.loop_when_ready = loop;
        return;
    }
    PlayChunk(c, loop, from_start);
}

void SdlAudio::PlayChunk(Chunk& c, bool loop, bool from_start) {
    if (!c.chunk) return;  // its decode failed: silent
    ForgetEndedPlays(c);
    // A chunk keeps no position: one that is still playing goes on, a stopped one starts.
    if (!from_start && !c.channels.empty()) return;
    const int loops = loop ? -1 : 0;
    if (static_cast<int>(c.channels.size()) >= c.buffers) {
        // Every play it may have is busy: the oldest starts over.
        const int channel = c.channels.front();
        c.channels.erase(c.channels.begin());
        SetChannelLevel(channel, ChannelLevel(levels_, c.music), c.pan);
        if (Mix_PlayChannel(channel, c.chunk.get(), loops) >= 0) c.channels.push_back(channel);
        return;
    }
    const int channel = PlayChunkOnce(c.chunk.get(), loops);
    SetChannelLevel(channel, ChannelLevel(levels_, c.music), c.pan);
    if (channel >= 0) c.channels.push_back(channel);
}

bool SdlAudio::MusicPlaying(int handle, const Music& m) {
    if (m.on_stream) return m.stream && streams_.Playing(*m.stream);
    return mixer_owner_ == handle && Mix_PlayingMusic() != 0;
}

void SdlAudio::PlayMusic(int handle, Music& m, bool loop, bool from_start) {
    if (MusicPlaying(handle, m)) {
        if (!from_start) return;  // it goes on where it is
        if (m.on_stream)
            streams_.Start(*m.stream, loop, 0);
        else
            Mix_PlayMusic(m.music.get(), loop ? -1 : 0);
        m.looping = loop;
        return;
    }
    const double at = from_start ? 0 : m.stored_seconds;
    m.stored_seconds = 0;
    m.looping = loop;
    if (mixer_owner_ < 0 || Mix_PlayingMusic() == 0) {
        if (Mix_PlayMusic(m.music.get(), loop ? -1 : 0) == 0) {
            if (at > 0) Mix_SetMusicPosition(at);
            mixer_owner_ = handle;
            m.on_stream = false;
            return;
        }
    }
    // SDL_mixer's music is taken by another track: this one is decoded beside it.
    if (!m.stream) m.stream = streams_.OpenStream(m.bytes);
    if (!m.stream) return;  // only Ogg Vorbis can be the second track
    streams_.Start(*m.stream, loop, at);
    m.on_stream = true;
}

void SdlAudio::StopMusic(int handle, Music& m) {
    if (!MusicPlaying(handle, m)) return;
    if (m.on_stream) {
        m.stored_seconds = streams_.Position(*m.stream);
        streams_.Stop(*m.stream);
    } else {
        m.stored_seconds = std::max(0.0, Mix_GetMusicPosition(m.music.get()));
        Mix_HaltMusic();
    }
}

int SdlAudio::IsPlaying(int sound) {
    if (auto m = musics_.find(sound); m != musics_.end())
        return MusicPlaying(sound, m->second) ? 1 : 0;
    auto it = chunks_.find(sound);
    if (it == chunks_.end()) return 0;
    // A play waiting for its samples counts: the game starts music only when it is not playing.
    if (it->second.decoder) return it->second.play_when_ready ? 1 : 0;
    ForgetEndedPlays(it->second);
    return it->second.channels.empty() ? 0 : 1;
}

void SdlAudio::Stop(int sound) {
    if (auto m = musics_.find(sound); m != musics_.end()) {
        StopMusic(sound, m->second);
        return;
    }
    auto it = chunks_.find(sound);
    if (it == chunks_.end()) return;
    it->second.play_when_ready = false;
    for (int ch : it->second.channels)
        if (PlaysChunk(ch, it->second.chunk.get())) Mix_HaltChannel(ch);
    it->second.channels.clear();
}

void SdlAudio::SetPosition(int position_ms, int sound) {
    // A chunk always starts at its beginning, so only music has a position to move.
    auto it = musics_.find(sound);
    if (it == musics_.end()) return;
    Music& m = it->second;
    const double seconds = std::max(position_ms, 0) / 1000.0;
    if (!MusicPlaying(sound, m))
        m.stored_seconds = seconds;
    else if (m.on_stream)
        streams_.Start(*m.stream, m.looping, seconds);
    else
        Mix_SetMusicPosition(seconds);
}

void SdlAudio::PlayFile(const std::string& path, PlayType type) {
    if (!open_) return;
    // Decoded whole each time it plays, so it is bounded as a sound loaded whole.
    auto bytes = ReadSound(path, media::kMaxWholeSeconds, nullptr);
    PcmFormat device;
    if (!bytes || !DeviceFormat(device)) return;
    FileSound sound;
    if (IsOggVorbis(*bytes)) {
        auto decoder = ChunkDecoder::Open(std::move(*bytes), device, media::kMaxWholeSeconds);
        if (!decoder) return;
        decoder->Decode();
        sound.samples = decoder->TakeSamples();
        if (sound.samples.empty()) return;
        sound.chunk.reset(
            Mix_QuickLoad_RAW(sound.samples.data(), static_cast<Uint32>(sound.samples.size())));
    } else {
        sound.chunk.reset(DecodeChunk(*bytes));
    }
    if (!sound.chunk) return;
    sound.channel = PlayChunkOnce(sound.chunk.get(), type == PlayType::loop ? -1 : 0);
    if (sound.channel < 0) return;
    SetChannelLevel(sound.channel, ChannelLevel(levels_, false), 0);
    file_sounds_.push_back(std::move(sound));
}

void SdlAudio::SetLevels(const SoundLevels& levels) {
    levels_ = levels;
    if (!open_) return;
    Mix_VolumeMusic(ChannelLevel(levels_, true));
    streams_.SetVolume(ChannelLevel(levels_, true));
    for (auto& [h, c] : chunks_)
        for (int ch : c.channels) Mix_Volume(ch, ChannelLevel(levels_, c.music));
    for (const FileSound& f : file_sounds_) Mix_Volume(f.channel, ChannelLevel(levels_, false));
}

void SdlAudio::MarkAsMusic(int sound) {
    if (auto it = chunks_.find(sound); it != chunks_.end()) it->second.music = true;
}

void SdlAudio::SetPan(int sound, int pan) {
    if (auto it = chunks_.find(sound); it != chunks_.end()) it->second.pan = pan;
}

void SdlAudio::Pause(bool paused) {
    if (!open_) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
    streams_.SetPaused(paused);
}

void SdlAudio::FramePresented() {
    if (frame_presented_) return;
    frame_presented_ = true;
    for (auto& [h, c] : chunks_)
        if (c.decoder) c.decoder->StartWorker();
}

void SdlAudio::ReleaseFinished() {
    FinishDecodes();
    if (!g_channel_finished.exchange(false)) return;
    std::erase_if(file_sounds_,
                  [](const FileSound& f) { return !PlaysChunk(f.channel, f.chunk.get()); });
}
