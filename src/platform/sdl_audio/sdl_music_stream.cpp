// SPDX-License-Identifier: MIT
#include "platform/sdl_audio/sdl_music_stream.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>

namespace {

// Decodes extra Ogg Vorbis tracks and adds them to SDL_mixer's output from its post-mix hook. On
// the audio thread PostMix has each playing track decode and convert just enough for the buffer
// and add it there, then limits the sum. The game's calls to start, stop or query a track take the
// same lock as that mixing. StreamMixer::Open comes before OpenStream, whose converter needs the
// device format.
constexpr int kDecodeBytes = 4096;
// One buffer serves both steps: Fill decodes into its start, and MixInto then reads converted
// bytes back into it. A len of 100000 takes rounds of 65536 and 34464.
constexpr size_t kBlockBytes = 1 << 16;

}  // namespace

MusicStream::~MusicStream() {
    if (file_open_) ov_clear(&file_);
}

void MusicStream::Seek(double seconds) {
    if (seconds <= 0)
        ov_pcm_seek(&file_, 0);
    else
        ov_time_seek(&file_, seconds);
    // Converted samples left from the old position would otherwise be heard first.
    SDL_AudioStreamClear(convert_.get());
    ended_ = false;
}

void MusicStream::Fill(int want) {
    bool rewound = false;
    while (!ended_ && SDL_AudioStreamAvailable(convert_.get()) < want) {
        int section = 0;
        const long n = ov_read(&file_, reinterpret_cast<char*>(block_.data()), kDecodeBytes,
                               SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (n > 0) {
            SDL_AudioStreamPut(convert_.get(), block_.data(), static_cast<int>(n));
            rewound = false;
        } else if (n == OV_HOLE) {
            continue;  // a gap in the data: decoding goes on after it
        } else if (n == 0 && looping_ && !rewound && ov_pcm_seek(&file_, 0) == 0) {
            rewound = true;  // an empty read right after rewinding: a track with no audio
        } else {
            // Read errors and a failed rewind end here too, even for a looping track. The flush
            // releases the last samples the converter holds back.
            SDL_AudioStreamFlush(convert_.get());
            ended_ = true;
        }
    }
}

void MusicStream::MixInto(Uint8* out, int len, SDL_AudioFormat format, int volume) {
    int done = 0;
    while (done < len) {
        const int want = std::min(len - done, static_cast<int>(block_.size()));
        Fill(want);
        const int got = SDL_AudioStreamGet(convert_.get(), block_.data(), want);
        if (got <= 0) break;
        SDL_MixAudioFormat(out + done, block_.data(), format, static_cast<Uint32>(got), volume);
        done += got;
    }
    // The track counts as playing until its converted tail is used up.
    if (ended_ && SDL_AudioStreamAvailable(convert_.get()) == 0) playing_ = false;
}

void StreamMixer::Open() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) return;
    rate_ = rate;
    format_ = format;
    channels_ = channels;
    limiter_.Reset(format_, channels_, rate_);
    // Hooked last: the audio thread may call PostMix at once, and it needs the format and limiter
    // set.
    Mix_SetPostMix(&StreamMixer::PostMix, this);
    open_ = true;
}

void StreamMixer::Close() {
    if (!open_) return;
    // Unhooked before taking lock_: SDL_mixer holds its device lock around PostMix, so the
    // opposite order could deadlock.
    Mix_SetPostMix(nullptr, nullptr);
    std::lock_guard<std::mutex> hold(lock_);
    active_.clear();
    open_ = false;
}

std::unique_ptr<MusicStream> StreamMixer::OpenStream(std::shared_ptr<const AssetBytes> bytes) {
    if (!open_ || !bytes) return nullptr;
    std::unique_ptr<MusicStream> s(new MusicStream);
    s->cursor_.bytes = std::move(bytes);
    if (OpenOggMemory(s->cursor_, s->file_) != 0) return nullptr;
    s->file_open_ = true;
    const vorbis_info* info = ov_info(&s->file_, -1);
    if (!info || info->channels <= 0 || info->channels > 8) return nullptr;
    s->convert_.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels),
                                         static_cast<int>(info->rate), format_,
                                         static_cast<Uint8>(channels_), rate_));
    if (!s->convert_) return nullptr;
    // Allocated here so that the audio thread never allocates.
    s->block_.resize(kBlockBytes);
    return s;
}

void StreamMixer::Start(MusicStream& stream, bool loop, double seconds) {
    std::lock_guard<std::mutex> hold(lock_);
    stream.Seek(seconds);
    stream.looping_ = loop;
    stream.playing_ = true;
    // A second entry would mix the track twice in each pass.
    if (std::find(active_.begin(), active_.end(), &stream) == active_.end())
        active_.push_back(&stream);
}

void StreamMixer::Stop(MusicStream& stream) {
    std::lock_guard<std::mutex> hold(lock_);
    // The decoder keeps its place, so Position can still be read for a later Start.
    stream.playing_ = false;
}

bool StreamMixer::Playing(const MusicStream& stream) {
    std::lock_guard<std::mutex> hold(lock_);
    return stream.playing_;
}

double StreamMixer::Position(const MusicStream& stream) {
    std::lock_guard<std::mutex> hold(lock_);
    // This is the decoder's place, slightly ahead of what has been heard; an error gives a
    // negative value, returned as 0.
    const double t = ov_time_tell(const_cast<OggVorbis_File*>(&stream.file_));
    return t > 0 ? t : 0;
}

// active_ holds plain pointers, so a started stream must be removed before it is destroyed.
void StreamMixer::Remove(MusicStream& stream) {
    std::lock_guard<std::mutex> hold(lock_);
    active_.erase(std::remove(active_.begin(), active_.end(), &stream), active_.end());
}

void StreamMixer::PostMix(void* self, Uint8* out, int len) {
    auto* mixer = static_cast<StreamMixer*>(self);
    if (mixer->paused_) return;  // the tracks stay where they are
    std::lock_guard<std::mutex> hold(mixer->lock_);
    for (MusicStream* s : mixer->active_)
        if (s->playing_) s->MixInto(out, len, mixer->format_, mixer->volume_);
    mixer->limiter_.Process(out, len);
}
