// SPDX-License-Identifier: MIT
// Sounds and music on SDL_mixer: sounds are decoded chunks with a few overlapping plays each,
// music streams while it plays. Without an audio device every call does nothing.
// A long Ogg sound is decoded on a worker (from the first frame on): its handle exists at
// once, and a play asked for before the samples are ready starts when they are.
#pragma once

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/kit.h"
#include "platform/sdl_audio/sdl_chunk_decoder.h"
#include "platform/sdl_audio/sdl_music_stream.h"

class SdlAudio {
public:
    // False when no audio device opens; loads then return -1.
    bool Open();
    bool IsOpen() const { return open_; }
    // Stops every sound and starts closing the device; AwaitClosed ends the closing. SDL's
    // audio thread waits two buffers for the device to drain before it ends: that wait runs
    // beside the rest of the kit's end instead of before it.
    void Close();
    void AwaitClosed();
    ~SdlAudio() { AwaitClosed(); }

    int LoadSound(const std::string& path, int buffers);
    int LoadMusic(const std::string& path);
    void Play(int sound, PlayType type, bool from_start);
    int IsPlaying(int sound);
    void Stop(int sound);
    void SetPosition(int position_ms, int sound);
    void PlayFile(const std::string& path, PlayType type);
    // The player's levels, a sound's class and pan (sdl_levels.h), and the pause.
    void SetLevels(const SoundLevels& levels);
    void MarkAsMusic(int sound);
    void SetPan(int sound, int pan);
    void Pause(bool paused);

    // After each frame is shown: long sounds loaded before the first one start decoding.
    void FramePresented();
    // Main thread, once a frame: frees the one-shot sounds whose play has ended, and turns
    // finished background decodes into chunks, starting the plays that waited for them.
    void ReleaseFinished();
    int FileSoundsHeld() const { return static_cast<int>(file_sounds_.size()); }
    int SoundsDecoding() const {
        return static_cast<int>(std::count_if(chunks_.begin(), chunks_.end(), [](const auto& c) {
            return c.second.decoder != nullptr;
        }));
    }

private:
    struct Chunk {
        int buffers = 1;
        std::vector<int> channels;              // where it plays now, oldest first
        std::unique_ptr<ChunkDecoder> decoder;  // while the samples are being decoded
        std::vector<Uint8> samples;             // what `chunk` plays when it was decoded here
        ChunkPtr chunk;  // none while decoding, or when the decode failed; freed before `samples`
        bool play_when_ready = false;  // a play asked for while decoding
        bool loop_when_ready = false;
        bool music = false;  // its volume is the music's
        int pan = 0;
    };
    struct Music {
        std::shared_ptr<const AssetBytes> bytes;  // read by Mix_Music while it plays
        MusicPtr music;                           // freed before the bytes it reads
        std::unique_ptr<MusicStream> stream;      // opened the first time it plays second
        bool on_stream = false;                   // which of the two carries it now
        bool looping = false;
        double stored_seconds = 0;  // where a play that does not restart continues
    };
    struct FileSound {
        std::vector<Uint8> samples;  // what `chunk` plays, when it was decoded here
        ChunkPtr chunk;
        int channel = -1;
    };

    int PlayChunkOnce(Mix_Chunk* chunk, int loops);
    void PlayChunk(Chunk& c, bool loop, bool from_start);
    void TakeDecoded(Chunk& c);
    void FinishDecodes();
    void ForgetEndedPlays(Chunk& c);
    bool MusicPlaying(int handle, const Music& m);
    void PlayMusic(int handle, Music& m, bool loop, bool from_start);
    void StopMusic(int handle, Music& m);

    bool open_ = false;
    int next_handle_ = 0;
    std::map<int, Chunk> chunks_;
    std::map<int, Music> musics_;
    int mixer_owner_ = -1;  // the music handle on SDL_mixer's one music stream
    StreamMixer streams_;
    std::vector<FileSound> file_sounds_;
    SoundLevels levels_;
    bool frame_presented_ = false;  // since Open
    bool closing_ = false;
    std::thread closer_;  // closes the device
};
