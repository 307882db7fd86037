// SPDX-License-Identifier: MIT
// The headless kit: a real backend with no window and no audio device. Time is virtual and
// keys are scripted, so whole games run deterministically and fast.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace {

// Keeps one process-wide State that the backend object and the functions in namespace headless
// both read and write, so a test can steer keys, clock and sounds while the program makes ordinary
// kit calls. PresentFrame counts frames, and Now derives virtual time from that count. Scripted
// keys are compared with the frame count and sound endings with the clock, so nothing waits on
// real time. Loading hands out rising handle numbers, and drawing does nothing. A new backend
// object finds whatever state the last one left, hence Reset between tests.
constexpr int32_t kDefaultSoundMs = 300;

struct Sound {
    int32_t length_ms = kDefaultSoundMs;
    bool playing = false;
    bool looping = false;
    int64_t ends_at = 0;
};

// Both ends are inclusive. LoadKeyScript stores a span only with a code from 0 to 255, which lets
// ReadKeyboard index the table without checking.
struct KeySpan {
    int code, first, last;
};

// The default values here are a fresh kit, so Reset can simply assign a new State.
struct State {
    int frame_limit = -1;
    int frames = 0;
    int64_t clock_base = 0;  // virtual ms at frame 0
    std::array<unsigned char, 256> held{};
    std::array<unsigned char, 256> taps{};  // pressed and let go since the last read
    bool tapped = false;                    // any since the last read
    std::vector<KeySpan> script;
    bool virtual_assets = false;
    // Each kind counts from 0 on its own, so an image and a font may share a number. A failed load
    // uses up no handle.
    int next_image = 0, next_font = 0, next_sound = 0;
    std::map<int, Sound> sounds;
    std::function<void(int)> frame_hook;
    std::function<void(unsigned char*)> key_provider;
    SoundLevels levels;
    // Negative means not paused.
    int64_t paused_at = -1;  // virtual ms when the sounds were paused
    std::map<int, int> pans;
    std::map<int, bool> music;
    bool no_sound_device = false;
};

// Inline: the headless kit asks for it at every call.
[[gnu::always_inline]] inline State& St() {
    static State state;
    return state;
}

int64_t Now() {
    // Multiplying before dividing keeps rounding from piling up: frames 1, 2 and 3 fall at 16, 33
    // and 50 ms, and frame 60 at exactly 1000.
    return St().clock_base + int64_t{St().frames} * 1000 / 60;
}

// Length of a RIFF/WAVE clip from its header, so that "is it still playing" means something.
int32_t WavLengthMs(const AssetBytes& b) {
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return kDefaultSoundMs;
    // Skips the RIFF tag, the file size and the WAVE tag, 4 bytes each, to reach the first chunk.
    size_t pos = 12;
    uint32_t byte_rate = 0;
    auto u32 = [&](size_t p) {
        return uint32_t{b[p]} | uint32_t{b[p + 1]} << 8 | uint32_t{b[p + 2]} << 16 |
               uint32_t{b[p + 3]} << 24;
    };
    while (pos + 8 <= b.size()) {
        uint32_t size = u32(pos + 4);
        // The byte rate lies 8 bytes into the chunk's body, after its 8-byte header, so the bound
        // of 20 covers the four bytes read at 16.
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && pos + 20 <= b.size()) byte_rate = u32(pos + 16);
        // The format chunk must have come first, or there is no rate to divide by. 88200 bytes at
        // 176400 bytes a second give 500 ms; the product is 64-bit because size * 1000 outgrows 32
        // bits at a few megabytes.
        if (std::memcmp(&b[pos], "data", 4) == 0 && byte_rate > 0)
            return static_cast<int32_t>(uint64_t{size} * 1000 / byte_rate);
        // RIFF pads chunks of odd size to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return kDefaultSoundMs;
}

bool Exists(const std::string& path) {
    return St().virtual_assets || ReadAsset(path).has_value();
}

// Holds only the window mode and size given to Init; the rest lives in State, where the headless
// functions reach it too.
class HeadlessBackend final : public Backend {
public:
    int Init(const KitSettings& settings) override {
        // No window: its mode and size stay as the settings had them.
        fullscreen_ = settings.fullscreen;
        width_ = settings.window_width;
        height_ = settings.window_height;
        return 0;
    }
    void End() override {}
    void* WindowHandle() override { return nullptr; }
    void SetDrawTarget(int) override {}
    int PumpMessages() override {
        const State& s = St();
        // Closed once frames reaches the limit, so a limit of 0 reports closed at the first pump.
        return s.frame_limit >= 0 && s.frames >= s.frame_limit ? 1 : 0;
    }
    void PresentFrame() override {
        // Counted before the hook runs, so the hook gets 1 after the first frame and already sees
        // the clock moved on.
        ++St().frames;
        if (St().frame_hook) St().frame_hook(St().frames);
    }
    void SetFramePacing(bool) override {}  // the virtual clock needs no pacing
    void ClearDrawTarget() override {}
    int32_t NowMs() override { return static_cast<int32_t>(Now()); }

    int LoadImage(const std::string& path) override {
        return Exists(path) ? St().next_image++ : -1;
    }
    int LoadImageGrid(const std::string& path, int count, int, int, int, int,
                      int* handles) override {
        // Leaves handles untouched on failure; the kit's front has filled them with -1 beforehand.
        if (!Exists(path)) return -1;
        for (int i = 0; i < count; ++i) handles[i] = St().next_image++;
        return 0;
    }
    int MakeOffscreenImage(int, int, bool) override { return St().next_image++; }
    void DrawImage(int, int, int, bool) override {}
    void DrawImageStretched(float, float, float, float, int, bool) override {}
    void DrawTriangle(int, int, int, int, int, int, unsigned, bool) override {}
    void DrawCircle(int, int, int, unsigned, bool, int) override {}
    void SetBlend(BlendMode, int) override {}
    void SetDrawBrightness(int, int, int) override {}

    int CreateFont(const std::string&, int, int, int) override { return St().next_font++; }
    void DrawText(int, int, unsigned, int, const std::string&) override {}

    int LoadSound(const std::string& path, int) override { return NewSound(path); }
    int LoadMusic(const std::string& path) override { return NewSound(path); }
    void PlaySound(int h, PlayType type, bool from_start) override {
        auto it = St().sounds.find(h);
        if (it == St().sounds.end()) return;
        Sound& s = it->second;
        if (!from_start && s.playing) return;
        s.playing = true;
        s.looping = type == PlayType::loop;
        s.ends_at = Now() + s.length_ms;
    }
    int IsSoundPlaying(int h) override {
        auto it = St().sounds.find(h);
        if (it == St().sounds.end()) return 0;
        Sound& s = it->second;
        // Nothing runs when the clock passes ends_at, so a one-shot sound is marked finished here,
        // when someone asks. A looping one goes on until stopped.
        if (s.playing && !s.looping && Now() >= s.ends_at) s.playing = false;
        return s.playing ? 1 : 0;
    }
    void StopSound(int h) override {
        auto it = St().sounds.find(h);
        if (it != St().sounds.end()) it->second.playing = false;
    }
    void SetSoundPosition(int, int) override {}
    void PlaySoundFile(const std::string&, PlayType) override {}

    // The sources are layered in order: held keys, taps, script, provider. The first three can
    // only add presses; the provider comes last and may also clear them.
    void ReadKeyboard(unsigned char table[256]) override {
        const State& s = St();
        std::memcpy(table, s.held.data(), 256);
        if (s.tapped) {
            // Taps are merged and then wiped, so each shows in exactly one read, however many
            // frames pass before it.
            for (size_t k = 0; k < 256; ++k) table[k] |= s.taps[k];
            St().taps.fill(0);
            St().tapped = false;
        }
        // A span of 10 to 12 holds its key in reads made after 10, 11 or 12 presented frames.
        // Reads before the first present count as frame 0.
        for (const KeySpan& k : s.script)
            if (s.frames >= k.first && s.frames <= k.last) table[k.code] = 1;
        if (s.key_provider) s.key_provider(table);
    }
    // No one to click a box: the error is said where a headless run's output goes.
    void ShowMessageBox(void*, const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    void OpenUrl(const std::string&) override {}

    // Paused sounds keep the part they had left to play.
    void PauseSound(bool paused) override {
        State& s = St();
        if (paused) {
            s.paused_at = Now();
            return;
        }
        if (s.paused_at < 0) return;
        // Moves each end by the length of the pause: paused at 1000 and resumed at 1500, a sound
        // due to end at 1200 now ends at 1700.
        for (auto& [h, sound] : s.sounds) sound.ends_at += Now() - s.paused_at;
        s.paused_at = -1;
    }
    bool Fullscreen() override { return fullscreen_; }
    void SetFullscreen(bool on) override { fullscreen_ = on; }
    void WindowSize(int* width, int* height) override {
        *width = width_;
        *height = height_;
    }
    void SetLevels(const SoundLevels& levels) override { St().levels = levels; }
    void MarkAsMusic(int sound) override { St().music[sound] = true; }
    void SetSoundPan(int sound, int pan) override { St().pans[sound] = pan; }
    bool SoundDevice() override { return !St().no_sound_device; }

private:
    bool fullscreen_ = false;
    int width_ = 0, height_ = 0;

    // With virtual assets no file is read and the clip keeps the default length. Without a sound
    // device it fails before looking for the file.
    static int NewSound(const std::string& path) {
        if (St().no_sound_device) return -1;
        Sound s;
        if (!St().virtual_assets) {
            auto bytes = ReadAsset(path);
            if (!bytes) return -1;
            s.length_ms = WavLengthMs(*bytes);
        }
        int h = St().next_sound++;
        St().sounds[h] = s;
        return h;
    }
};

// Names win over hex, so "A" is the letter key 0x1E, while "0A" is code 0x0A. Gives -1 for text
// that is neither.
int KeyCode(const std::string& name) {
    if (const auto code = key::ByName(name)) return *code;
    char* end = nullptr;
    long v = std::strtol(name.c_str(), &end, 16);
    // The end check refuses trailing text such as "1Eq", and the range keeps the code inside the
    // 256-entry table.
    if (end && *end == '\0' && !name.empty() && v >= 0 && v < 256) return static_cast<int>(v);
    return -1;
}

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

namespace headless {

void SetFrameLimit(int frames) {
    St().frame_limit = frames;
}
int FramesPresented() {
    return St().frames;
}
void SetNow(int32_t ms) {
    // Takes off the time the frames already account for, so Now gives ms at once. At frame 60,
    // SetNow(5000) stores 4000, and the next frame reads 5016.
    St().clock_base = ms - int64_t{St().frames} * 1000 / 60;
}
void SetKey(int scan_code, bool down) {
    if (scan_code >= 0 && scan_code < 256) St().held[scan_code] = down ? 1 : 0;
}
void TapKey(int scan_code) {
    if (scan_code >= 0 && scan_code < 256) {
        St().taps[static_cast<size_t>(scan_code)] = 1;
        St().tapped = true;
    }
}
// Drops the script as well, since it would press its keys again at the next read. A key provider
// stays in place.
void ReleaseAllKeys() {
    St().held.fill(0);
    St().taps.fill(0);
    St().tapped = false;
    St().script.clear();
}

// Spans are gathered aside and replace the script only when the whole text is good, so a bad line
// leaves the old script running.
bool LoadKeyScript(const std::string& text, std::string* error) {
    std::vector<KeySpan> spans;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string name;
        // Blank and comment-only lines are skipped but still counted, which keeps the number in
        // the error message right.
        if (!(in >> name)) continue;
        KeySpan span{KeyCode(name), 0, 0};
        std::string rest;
        // A word left over after the two numbers makes the line bad. "Up 10 20" passes; "Up 10",
        // "Up 20 10" and "Up 10 20 x" do not.
        if (span.code < 0 || !(in >> span.first >> span.last) || (in >> rest) || span.first < 0 ||
            span.last < span.first) {
            if (error) *error = "key script line " + std::to_string(number) + ": " + line;
            return false;
        }
        spans.push_back(span);
    }
    St().script = std::move(spans);
    return true;
}

void SetNoSoundDevice(bool none) {
    St().no_sound_device = none;
}

void SetVirtualAssets(bool on) {
    St().virtual_assets = on;
}

void FinishSounds() {
    // Ends looping sounds too, whatever their ends_at says.
    for (auto& [h, s] : St().sounds) s.playing = false;
}

void SetKeyProvider(std::function<void(unsigned char table[256])> provider) {
    St().key_provider = std::move(provider);
}

void SetFrameHook(std::function<void(int frames)> hook) {
    St().frame_hook = std::move(hook);
}

SoundLevels Levels() {
    return St().levels;
}
int SoundPan(int sound) {
    auto it = St().pans.find(sound);
    return it == St().pans.end() ? 0 : it->second;
}
bool IsMusic(int sound) {
    return St().music.count(sound) != 0;
}

void Reset() {
    bool virtual_assets = St().virtual_assets;
    // Clears the frame limit, hook and key provider along with the rest. Only the virtual assets
    // choice survives, so a test program can set it once.
    St() = State{};
    St().virtual_assets = virtual_assets;
}

}  // namespace headless
