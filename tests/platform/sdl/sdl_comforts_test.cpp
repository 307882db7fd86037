// SPDX-License-Identifier: MIT
// The SDL kit's comforts on SDL's headless drivers: a virtual gamepad (SDL's virtual joystick),
// fullscreen keys, the held frame of the pause, and the volumes as the disk driver hears them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/comforts.h"
#include "platform/files/files.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_hold.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/trace.h"
#include "sdl_disk_audio.h"
#include "sdl_test_media.h"

namespace {

using disk_audio::RecentPeak;
using disk_audio::RunFor;

// PC scan codes.
constexpr int kEnter = 0x1C, kP = 0x19, kZ = 0x2C, kX = 0x2D, kT = 0x14, kH = 0x23;
constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kAlt = 0x38, kF11 = 0x57;
constexpr int kPageUp = 0xC9, kPageDown = 0xD1;

class SdlComforts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(disk_audio::DriversChosen());
        SetAssetSource(std::make_unique<media::MemorySource>(std::map<std::string, AssetBytes>{
            {"tone.wav", media::Wav(2.0, 440)},
            {"music.ogg", media::Ogg(3.0, 330)},
            {"other.ogg", media::Ogg(3.0, 550)},
        }));
        ChooseKitBackend(KitBackend::sdl);
        SetLogOutput(false);
        SetScreenMode(800, 600, 32, 60);
        SetWindowResizable(true, true);
        SetRunWhenInactive(true);  // as the game: the dummy window never has the focus
        SetFramePacing(false);
        ASSERT_EQ(KitInit(), 0) << SDL_GetError();
        window_ = static_cast<SDL_Window*>(KitWindowHandle());
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (pad_) SDL_JoystickClose(pad_);
        if (pad_index_ >= 0) SDL_JoystickDetachVirtual(pad_index_);
        KitEnd();
        SetAssetSource(nullptr);
        SetVolumes(100, 100);
        SetMute(false);
        SetStartFullscreen(false);
        SetStartWindowSize(0, 0);
    }
    // A gamepad with every standard button and axis, as SDL's virtual joystick driver makes it.
    void PlugPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // Every button and axis present: SDL maps button i to controller button i.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Frostmere test pad";
        pad_index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad_index_, 0) << SDL_GetError();
        pad_ = SDL_JoystickOpen(pad_index_);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
        PumpMessages();
        ASSERT_EQ(sdl_probe::Gamepads(), 1);
    }
    std::array<unsigned char, 256> Keys() {
        PumpMessages();
        std::array<unsigned char, 256> t{};
        ReadKeyboard(t.data());
        return t;
    }
    static std::vector<int> Down(const std::array<unsigned char, 256>& t) {
        std::vector<int> down;
        for (int k = 0; k < 256; ++k)
            if (t[static_cast<size_t>(k)]) down.push_back(k);
        return down;
    }

    SDL_Window* window_ = nullptr;
    SDL_Joystick* pad_ = nullptr;
    int pad_index_ = -1;
};

// ---- Gamepad ------------------------------------------------------------------------------

TEST_F(SdlComforts, PadButtonsReachTheGameAsTheirKeys) {
    PlugPad();
    struct Case {
        SDL_GameControllerButton button;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {kZ}},
        {SDL_CONTROLLER_BUTTON_B, {kX}},
        {SDL_CONTROLLER_BUTTON_Y, {kT}},
        {SDL_CONTROLLER_BUTTON_BACK, {0x01, kH}},
        {SDL_CONTROLLER_BUTTON_START, {kP, kEnter}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {kUp}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {kDown}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kLeft}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kRight}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {kPageUp}},  // a review's seeks
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {kPageDown}},
        {SDL_CONTROLLER_BUTTON_X, {}},  // no key of its own
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(pad_, c.button, 1);
        EXPECT_EQ(Down(Keys()), c.keys) << SDL_GameControllerGetStringForButton(c.button);
        SDL_JoystickSetVirtualButton(pad_, c.button, 0);
        EXPECT_TRUE(Down(Keys()).empty());
    }
}

// The pad's Back is Esc as well as H: tapped it quits nothing; held 36 frames it quits, as Esc
// held does, and not at 35.
TEST_F(SdlComforts, PadBackHeldQuitsAsEscDoes) {
    PlugPad();
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_BACK, 1);
    Keys();
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_BACK, 0);
    Keys();
    EXPECT_EQ(comforts::QuitAsked(), 0);
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_BACK, 1);
    for (int read = 1; read <= 35; ++read) {
        Keys();
        ASSERT_EQ(comforts::QuitAsked(), 0) << "read " << read;
    }
    Keys();  // the 36th
    EXPECT_NE(comforts::QuitAsked(), 0);
    EXPECT_NE(PumpMessages(), 0);
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_BACK, 0);
}

TEST_F(SdlComforts, TheLeftStickWalksPastItsDeadZone) {
    PlugPad();
    struct Case {
        int x, y;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, 0, {}},
        {-8000, 8000, {}},  // inside the dead zone: nothing
        {-32768, 0, {kLeft}},
        {32767, 0, {kRight}},
        {0, -20000, {kUp}},
        {0, 20000, {kDown}},
        {-20000, -20000, {kUp, kLeft}},  // diagonals walk diagonally
        {20000, 20000, {kRight, kDown}},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(c.x));
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(c.y));
        EXPECT_EQ(Down(Keys()), c.keys) << c.x << ", " << c.y;
    }
}

TEST_F(SdlComforts, APadCanBeUnpluggedAndPluggedAgain) {
    PlugPad();
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_EQ(Down(Keys()), std::vector<int>{kZ});
    SDL_JoystickClose(pad_);
    pad_ = nullptr;
    SDL_JoystickDetachVirtual(pad_index_);
    pad_index_ = -1;
    EXPECT_TRUE(Down(Keys()).empty());
    EXPECT_EQ(sdl_probe::Gamepads(), 0);
    PlugPad();
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_EQ(Down(Keys()), std::vector<int>{kX});
}

// A joystick SDL knows no mapping for: two buttons, no axes.
SDL_VirtualJoystickDesc PlainStick() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.nbuttons = 2;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Frostmere plain stick";
    return desc;
}

// The mapping line that makes the plain stick a pad whose A is its button 1.
std::string PlainStickMapping() {
    const SDL_VirtualJoystickDesc desc = PlainStick();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return "";
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    SDL_JoystickDetachVirtual(index);
    return std::string(guid) + ",Frostmere plain stick,a:b1,b:b0,platform:Linux,\n";
}

TEST_F(SdlComforts, MappingsFromTheConfigFolderMakeAPlainJoystickAPad) {
    const std::string mapping = PlainStickMapping();
    ASSERT_FALSE(mapping.empty());
    const SDL_VirtualJoystickDesc desc = PlainStick();
    KitEnd();

    const std::string file = disk_audio::File() + ".gamecontrollerdb.txt";
    std::ofstream(file) << "# a comment line\n" << mapping;
    SetGamepadMappings(file.c_str());
    ASSERT_EQ(KitInit(), 0);
    SetGamepadMappings("");
    std::remove(file.c_str());
    pad_index_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(pad_index_, 0);
    pad_ = SDL_JoystickOpen(pad_index_);
    PumpMessages();
    EXPECT_EQ(sdl_probe::Gamepads(), 1);
    SDL_JoystickSetVirtualButton(pad_, 1, 1);  // the file's A
    EXPECT_EQ(Down(Keys()), std::vector<int>{kZ});
}

// A FIFO in the database's place once held the window back for good; a database of 120,000
// lines for minutes. Such files are refused or cut, and the kit starts at once.
TEST_F(SdlComforts, AHostileGamepadDatabaseNeitherBlocksNorStalls) {
    const std::string mapping = PlainStickMapping();
    ASSERT_FALSE(mapping.empty());
    const SDL_VirtualJoystickDesc desc = PlainStick();
    KitEnd();
    const std::string file = disk_audio::File() + ".gamecontrollerdb.txt";
    const std::string comment = "# a comment line\n";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        // Whole mapping lines up front, then more than any real database holds.
        {"over the byte cap",
         [&] {
             std::ofstream out(file);
             out << mapping;
             for (std::size_t n = 0; n < (files::kMaxGamepadDbBytes / comment.size()) + 1; ++n)
                 out << comment;
         }},
        {"its mapping past the line limit",
         [&] {
             std::ofstream out(file);
             for (std::size_t n = 0; n < files::kMaxGamepadDbLines; ++n) out << comment;
             out << mapping;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        SetGamepadMappings(file.c_str());
        ASSERT_EQ(KitInit(), 0);
        SetGamepadMappings("");
        std::remove(file.c_str());
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0);
        PumpMessages();
        EXPECT_EQ(sdl_probe::Gamepads(), 0);
        SDL_JoystickDetachVirtual(index);
        KitEnd();
    }
    ASSERT_EQ(KitInit(), 0);
}

// The timer thread lets go of Start and presses it again, over and over, while the kit holds
// the pause (a loaded machine may miss one change); after five seconds it closes the window.
struct Presser {
    SDL_Joystick* pad;
    std::atomic<int> step{0};
    std::atomic<bool> done{false};
};

Uint32 PressStartAgain(Uint32, void* data) {
    auto* p = static_cast<Presser*>(data);
    if (p->done) return 0;
    const int step = ++p->step;
    SDL_JoystickSetVirtualButton(p->pad, SDL_CONTROLLER_BUTTON_START, step % 2 == 0 ? 1 : 0);
    if (step == 50) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return 150;
}

TEST_F(SdlComforts, StartPausesAGameAndTheClockLeavesThePauseOut) {
    PlugPad();
    StartTrace(true);
    SetTraceFilter({"DrawText"});
    Keys();
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_START, 1);
    Keys();  // Start newly down: a pause is asked for
    SetPauseAllowed(true);
    const int32_t before = NowMs();
    const int64_t left_out_before = comforts::PausedMs();
    const Uint32 wall = SDL_GetTicks();
    Presser presser{pad_};
    const SDL_TimerID timer = SDL_AddTimer(150, PressStartAgain, &presser);
    PresentFrame();  // held here until Start is pressed again
    const Uint32 paused_for = SDL_GetTicks() - wall;
    const int64_t counted = NowMs() - before;
    presser.done = true;
    SDL_RemoveTimer(timer);
    EXPECT_EQ(PumpMessages(), 0) << "resumed by Start, not by the window closing";
    // Start went up at 150 ms and down again at 300 ms or later: the pause lasted until then,
    // and the clock counted only the time around it (on a loaded machine the pause may start
    // late, so its length is not fixed).
    EXPECT_GE(paused_for, 290u);
    const int64_t left_out = comforts::PausedMs() - left_out_before;
    EXPECT_GE(left_out, 100);
    // Nothing counted twice, nor left out beyond the pause. The clock is read once a frame, so
    // the frame's own time around the pause is counted only at the next read: on a loaded
    // machine (a sanitizer build) that is tens of milliseconds, and only the upper side is tight.
    EXPECT_GE(counted, 0);
    EXPECT_LE(counted + left_out, static_cast<int64_t>(paused_for) + 30);
    EXPECT_GE(counted + left_out, static_cast<int64_t>(paused_for) - 150);
    bool shown = false;
    for (const KitCall& c : TracedCalls())
        shown |= c.args.find("Paused / 一時停止") != std::string::npos;
    EXPECT_TRUE(shown);
    SetTraceFilter({});
    StopTrace();
    ClearTrace();
}

// ---- Window -------------------------------------------------------------------------------

void PushKey(SDL_Scancode code, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

TEST_F(SdlComforts, F11AndAltEnterToggleDesktopFullscreen) {
    EXPECT_FALSE(KitFullscreen());
    PushKey(SDL_SCANCODE_F11, KMOD_NONE);
    PumpMessages();
    EXPECT_TRUE(KitFullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
    PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
    PumpMessages();
    EXPECT_FALSE(KitFullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN, 0u);
    PushKey(SDL_SCANCODE_RETURN, KMOD_NONE);  // Enter alone is the game's
    PumpMessages();
    EXPECT_FALSE(KitFullscreen());
    // The picture stays letterboxed 800 x 600.
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(SDL_GetRenderer(window_), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

// xdotool's "key h" presses and lets go within a millisecond: the frame's read of SDL's state
// missed it 6 times in 10. A pushed key-down event leaves that state up, as such a tap does.
TEST_F(SdlComforts, AKeyTappedBetweenTwoReadsIsDownInTheNextOne) {
    PushKey(SDL_SCANCODE_H, KMOD_NONE);
    PushKey(SDL_SCANCODE_KP_ENTER, KMOD_NONE);
    EXPECT_EQ(Down(Keys()), (std::vector<int>{kEnter, kH, 0x9C}));
    EXPECT_EQ(Down(Keys()), std::vector<int>{});
    PushKey(SDL_SCANCODE_F11, KMOD_NONE);  // the window's, even as a tap
    EXPECT_EQ(Down(Keys()), std::vector<int>{});
    PushKey(SDL_SCANCODE_F11, KMOD_NONE);
    Keys();
}

TEST(WindowKeys, TheTogglingKeysNeverReachTheGame) {
    struct Frame {
        std::vector<int> held;
        std::vector<int> game_sees;
    };
    // One sequence: Alt+Enter, Alt let go before Enter, Enter alone later; F11 throughout.
    const Frame frames[] = {
        {{kEnter}, {kEnter}},
        {{}, {}},
        {{kAlt}, {kAlt}},
        {{kAlt, kEnter}, {kAlt}},
        {{kEnter}, {}},  // still the Enter of Alt+Enter
        {{}, {}},
        {{kEnter}, {kEnter}},
        {{kF11, kZ}, {kZ}},
    };
    bool taken = false;
    for (const Frame& f : frames) {
        std::array<unsigned char, 256> t{};
        for (int k : f.held) t[static_cast<size_t>(k)] = 1;
        MaskWindowKeys(t.data(), taken);
        std::vector<int> seen;
        for (int k = 0; k < 256; ++k)
            if (t[static_cast<size_t>(k)]) seen.push_back(k);
        EXPECT_EQ(seen, f.game_sees);
    }
}

TEST_F(SdlComforts, TheWindowStartsAtTheSizeAndModeItWasLeftIn) {
    KitEnd();
    SetStartWindowSize(1024, 700);
    ASSERT_EQ(KitInit(), 0);
    window_ = static_cast<SDL_Window*>(KitWindowHandle());
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 700);
    KitEnd();
    SetStartFullscreen(true);
    ASSERT_EQ(KitInit(), 0);
    EXPECT_TRUE(KitFullscreen());
    KitEnd();  // what the end leaves is what the settings keep
    EXPECT_TRUE(KitFullscreen());
    KitWindowSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 700);
}

TEST_F(SdlComforts, TheHeldFrameIsDrawnBackWhereItWas) {
    SDL_Renderer* r = SDL_GetRenderer(window_);
    ClearDrawTarget();
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    const SDL_Rect square{100, 100, 50, 50};
    SDL_RenderFillRect(r, &square);
    HeldFrame held;
    held.Capture(r);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    held.Draw(r);
    auto pixel = [&](int x, int y) {
        Uint32 p = 0;
        const SDL_Rect at{x, y, 1, 1};
        SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return p & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(125, 125), 0xFFFFFFu);
    EXPECT_EQ(pixel(99, 125), 0u);
    EXPECT_EQ(pixel(151, 125), 0u);
}

// ---- Volume -------------------------------------------------------------------------------

TEST_F(SdlComforts, VolumesAndMuteScaleEffectsAndBothMusicStreams) {
    if (!disk_audio::OnDiskDriver()) GTEST_SKIP() << "needs the disk driver";
    const int effect = LoadSound("tone.wav", 1);
    const int music = LoadMusic("music.ogg");
    const int second = LoadMusic("other.ogg");  // plays beside it, on the second stream
    ASSERT_GE(effect, 0);
    ASSERT_GE(music, 0);
    ASSERT_GE(second, 0);
    // Each alone, loud then at 40 %: the peak follows the factor (the limiter on the final mix
    // may take a little off the loud one).
    auto peak = [&](int sound, int music_volume, int effects_volume) {
        SetVolumes(music_volume, effects_volume);
        PlaySoundHandle(sound, PlayType::loop, true);
        RunFor(250);
        const int p = RecentPeak(100);
        StopSound(sound);
        RunFor(100);
        return p;
    };
    const int full_effect = peak(effect, 0, 100);
    EXPECT_GT(full_effect, 4000);
    EXPECT_NEAR(peak(effect, 100, 40), full_effect * 0.4, full_effect * 0.1);
    EXPECT_LT(peak(effect, 100, 0), 50);

    const int full_music = peak(music, 100, 0);
    EXPECT_GT(full_music, 4000);
    EXPECT_NEAR(peak(music, 40, 100), full_music * 0.4, full_music * 0.1);

    PlaySoundHandle(music, PlayType::loop, true);  // takes SDL_mixer's one music stream
    SetVolumes(0, 100);
    const int full_second = peak(second, 100, 100);
    EXPECT_GT(full_second, 4000);
    EXPECT_NEAR(peak(second, 40, 100), full_second * 0.4, full_second * 0.1);
    StopSound(music);

    // Mute silences all of it and gives the levels back.
    SetVolumes(100, 100);
    SetMute(true);
    PlaySoundHandle(effect, PlayType::loop, true);
    PlaySoundHandle(music, PlayType::loop, true);
    PlaySoundHandle(second, PlayType::loop, true);
    RunFor(250);
    EXPECT_LT(RecentPeak(100), 50);
    SetMute(false);
    RunFor(250);
    EXPECT_GT(RecentPeak(100), 4000);
}

}  // namespace
