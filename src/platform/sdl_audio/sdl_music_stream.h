// SPDX-License-Identifier: MIT
// A second music track. SDL_mixer plays one Mix_Music at a time, and the game lets the play
// music run on under the looping result music, so further tracks are decoded here with
// libvorbisfile, a block at a time, and mixed in after SDL_mixer's own mix.
#pragma once

#include <SDL2/SDL.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/sdl/sdl_owned.h"
#include "platform/sdl_audio/sdl_limiter.h"
#include "platform/sdl_audio/sdl_ogg_memory.h"

class MusicStream;

// Owns the post-mix hook and the lock that the audio thread and the game share.
class StreamMixer {
public:
    // Installs the hook on the open mixer; Close removes it before the device goes.
    void Open();
    void Close();

    // Opens a decoder over Ogg Vorbis bytes (kept alive by the stream); nullptr otherwise.
    std::unique_ptr<MusicStream> OpenStream(std::shared_ptr<const AssetBytes> bytes);
    void Start(MusicStream& stream, bool loop, double seconds);
    void Stop(MusicStream& stream);
    bool Playing(const MusicStream& stream);
    double Position(const MusicStream& stream);
    void Remove(MusicStream& stream);
    // The player's music level (0..128) and the pause; the audio thread reads them each mix.
    void SetVolume(int volume) { volume_ = volume; }
    void SetPaused(bool paused) { paused_ = paused; }

private:
    static void PostMix(void* self, Uint8* out, int len);

    // SDL_LockAudio locks only the device that SDL_OpenAudio opened; SDL_mixer opens its
    // own, so the decoders are guarded here instead.
    std::mutex lock_;
    std::vector<MusicStream*> active_;
    Limiter limiter_;  // last in the chain: the whole mix, both music tracks included
    SDL_AudioFormat format_ = AUDIO_S16SYS;
    int rate_ = 44100;
    int channels_ = 2;
    bool open_ = false;
    std::atomic<int> volume_{SDL_MIX_MAXVOLUME};
    std::atomic<bool> paused_{false};
};

class MusicStream {
public:
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

private:
    friend class StreamMixer;
    MusicStream() = default;
    // Audio thread: adds up to len bytes of the track to out.
    void MixInto(Uint8* out, int len, SDL_AudioFormat format, int volume);
    void Seek(double seconds);

    // Decodes until `want` converted bytes are ready or the track has ended.
    void Fill(int want);

    OggMemory cursor_;
    OggVorbis_File file_{};
    bool file_open_ = false;
    AudioStreamPtr convert_;  // the track's rate and layout to the device's
    std::vector<Uint8> block_;
    bool playing_ = false;
    bool looping_ = false;
    bool ended_ = false;  // the decoder is done; what is converted still plays out
};
