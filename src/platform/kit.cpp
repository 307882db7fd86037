// SPDX-License-Identifier: MIT
// The shared front of the kit: settings, clamping, tracing, text formatting and the random
// generator live here once; the chosen backend does the rest.
#include "platform/kit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/assets/asset_source.h"
#include "platform/assets/media_budget.h"
#include "platform/backend.h"
#include "platform/comforts.h"
#include "platform/kit_internal.h"
#include "platform/random.h"
#include "platform/replay/replay.h"
#include "platform/stop_signals.h"
#include "platform/trace.h"
#include "platform/web/web_frame.h"

namespace {

// Keeps the kit's shared state in one Front and passes public calls on to the chosen Backend,
// which B makes when first needed. Setup calls mostly fill settings, which KitInit hands to the
// backend's Init. Drawing and sound calls check or clamp their arguments, record a trace entry if
// one is wanted, and skip the backend when a handle is negative. Messages, the clock, the keyboard
// and system random values go through replay after the live sources. What belongs to a single run
// of the game can be exchanged with SwapKitRun.
struct Front {
    KitBackend kind = KitBackend::sdl;
    std::unique_ptr<Backend> backend;
    KitSettings settings;
    bool started = false;
    KitRandom random;
    // What the trace shows for each handle.
    std::unordered_map<int, std::string> image_names, font_names, sound_names;
    // The front's own copy of the draw state, which tracing and KitSaveDrawState read. A setter
    // must update it together with the backend, or the two drift apart.
    int target = kBackBuffer;
    BlendMode blend = BlendMode::none;
    int opacity = 255;
    int bright[3] = {255, 255, 255};
    // What KitSaveDrawState kept.
    int saved_target = kBackBuffer;
    BlendMode saved_blend = BlendMode::none;
    int saved_opacity = 255;
    int saved_bright[3] = {255, 255, 255};
    void (*sound_played)(int) = nullptr;
    std::function<void(unsigned char*)> key_source;
};

Front& F() {
    static Front front;
    return front;
}

// Creates the backend at the first call that needs it, even before KitInit, so the kind should be
// chosen before then.
Backend* B() {
    Front& f = F();
    if (!f.backend)
        f.backend = f.kind == KitBackend::sdl ? MakeSdlBackend() : MakeHeadlessBackend();
    return f.backend.get();
}

// The back buffer is tested first, so it gets its name whatever its number. A failed handle shows
// as itself, such as -1, and a handle with no recorded name as "#7".
std::string NameOf(const std::unordered_map<int, std::string>& names, int handle) {
    if (handle == kBackBuffer) return "back";
    if (handle < 0) return std::to_string(handle);
    auto it = names.find(handle);
    return it == names.end() ? "#" + std::to_string(handle) : it->second;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Joins the parts with single spaces and adds the draw state in force. Setters update Front before
// tracing, so their own entries show the new state.
template <typename... Parts>
void Trace(const char* name, const Parts&... parts) {
    if (!TraceActive(name)) return;
    const Front& f = F();
    KitCall call;
    call.name = name;
    ((call.args += (call.args.empty() ? "" : " ") + std::string(parts)), ...);
    call.target = NameOf(f.image_names, f.target);
    call.blend = f.blend == BlendMode::alpha ? 1 : 0;
    call.opacity = f.opacity;
    call.bright_r = f.bright[0];
    call.bright_g = f.bright[1];
    call.bright_b = f.bright[2];
    TraceRecord(std::move(call));
}

// Describing a call (numbers to text, handles to names) costs more than most calls do: it
// happens only when a trace wants that call. Tracing off, the drawing front is a few branches.
#define KIT_TRACE(name, ...)                                           \
    do {                                                               \
        if (TraceActive(name)) Trace(name __VA_OPT__(, ) __VA_ARGS__); \
    } while (false)

// A bool argument also lands here, by promotion to int, and is traced as 1 or 0.
std::string S(int v) {
    return std::to_string(v);
}
// With %g a whole number has no decimals: 2.0f gives "2" and 1.5f gives "1.5".
std::string S(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
// Padded to six digits so that colours line up: 255 gives "0000ff".
std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", v);
    return buf;
}
int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

}  // namespace

void ChooseKitBackend(KitBackend backend) {
    Front& f = F();
    // Dropping a backend of the other kind makes B build the right one at the next call. Choosing
    // the same kind again keeps the current object.
    if (f.backend && f.kind != backend) f.backend.reset();
    f.kind = backend;
}
KitBackend CurrentKitBackend() {
    return F().kind;
}

void SetLogOutput(bool enabled) {
    F().settings.log_output = enabled;
}
void ChangeWindowMode(bool windowed) {
    F().settings.windowed = windowed;
}
// Only stores the values, like most setters around it; the backend is given them at KitInit.
void SetScreenMode(int width, int height, int colour_bits, int refresh_rate) {
    KitSettings& s = F().settings;
    s.width = width;
    s.height = height;
    s.colour_bits = colour_bits;
    s.refresh_rate = refresh_rate;
}
void SetWindowIcon(int resource_id) {
    F().settings.icon_id = resource_id;
}
void SetWindowTitle(const char* title) {
    F().settings.title = title;
}
void SetWindowResizable(bool resizable, bool scale) {
    F().settings.resizable = resizable;
    F().settings.scale_on_resize = scale;
}
void SetArchiveExtension(const char* extension) {
    F().settings.archive_extension = extension;
}
void SetArchiveKey(const char* key) {
    F().settings.archive_key = key;
}
void SetRunWhenInactive(bool run) {
    F().settings.run_when_inactive = run;
}
void SetFramePacing(bool on) {
    // Unlike its neighbours this is not kept in settings but goes straight to the backend,
    // creating it if need be.
    B()->SetFramePacing(on);
}

// A second call while started does nothing and gives 0. The started flag is set only after Init
// succeeds, so a failed start can be tried again and KitEnd has nothing to undo.
int KitInit() {
    Front& f = F();
    if (f.started) return 0;
    // A source installed beforehand is kept, and then the archive extension and key are not used
    // here.
    if (!HasAssetSource())
        SetAssetSource(
            MakeDefaultAssetSource(f.settings.archive_extension, f.settings.archive_key));
    media::ResetDecoded();
    f.target = kBackBuffer;
    f.blend = BlendMode::none;
    f.opacity = 255;
    f.bright[0] = f.bright[1] = f.bright[2] = 255;
    f.image_names.clear();
    f.font_names.clear();
    f.sound_names.clear();
    // Traced before Init, so the attempt is recorded even when it fails, and after the reset, so
    // the entry shows the default draw state.
    KIT_TRACE("KitInit");
    const int result = B()->Init(f.settings);
    // A kit that could not start (no display: kExitNoDisplay) has said why and holds nothing.
    if (result != 0) return result;
    f.started = true;
    comforts::Start(B());
    return result;
}

int KitEnd() {
    Front& f = F();
    if (!f.started) return 0;
    KIT_TRACE("KitEnd");
    comforts::End();
    // Kept for the settings written after the end.
    f.settings.fullscreen = B()->Fullscreen();
    // The window must be asked for its size before the backend ends. A size of zero is ignored,
    // which leaves the last useful one in settings.
    int w = 0, h = 0;
    B()->WindowSize(&w, &h);
    if (w > 0 && h > 0) SetStartWindowSize(w, h);
    B()->End();
    // The backend object itself stays, and a later KitInit starts it again.
    f.started = false;
    return 0;
}

void* KitWindowHandle() {
    return F().started ? B()->WindowHandle() : nullptr;
}

const char* KitRendererDescription() {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static std::string description;
    description = F().kind == KitBackend::headless ? "none (headless kit)" : DescribeRenderer();
    return description.c_str();
}

void SetDrawTarget(int image) {
    // A failed handle is ignored and drawing stays on the current target. The back buffer is let
    // through whatever its number.
    if (image != kBackBuffer && image < 0) return;
    F().target = image;
    KIT_TRACE("SetDrawTarget", NameOf(F().image_names, image));
    B()->SetDrawTarget(image);
}

namespace {
// The game's clock: the backend's, less the time spent paused.
int32_t LiveClock() {
    // With the backend at 5000 ms and 2000 of them spent paused, the game reads 3000.
    return static_cast<int32_t>(B()->NowMs() - comforts::PausedMs());
}
}  // namespace

int PumpMessages() {
    // Reduced to 0 or 1 so that the signal's number does not mix its bits into the combined
    // result.
    const int stop = StopSignal() != 0 ? 1 : 0;
    // Uses | rather than || so that comforts is asked even when the backend has already reported a
    // close.
    return replay::Pump(B()->PumpMessages() | comforts::QuitAsked() | stop, LiveClock);
}

// Steps replay without pumping the backend or asking for a quit or stop signal, so the caller has
// to do that elsewhere.
int PumpPlayedFrame() {
    return replay::Pump(0);
}

void PresentFrame() {
    KIT_TRACE("PresentFrame");
    // The wish to pause is learned before presenting but acted on after it, so the finished frame
    // is handed over before the pause begins.
    const bool pause = comforts::BeforePresent(B());
    B()->PresentFrame();
    if (pause) comforts::Pause(B());
}

void ClearDrawTarget() {
    KIT_TRACE("ClearDrawTarget");
    B()->ClearDrawTarget();
}

namespace {
bool g_frames_unseen = false;
}  // namespace

void SetFramesUnseen(bool unseen) {
    g_frames_unseen = unseen;
}

bool FramesUnseen() {
    return g_frames_unseen;
}

int32_t NowMs() {
    // Passes the function rather than a reading, which leaves it to replay when to ask the live
    // clock.
    return replay::Clock(LiveClock);
}

void SeedRandom(uint32_t seed) {
    KIT_TRACE("SeedRandom", std::to_string(seed));
    F().random.Seed(seed);
}

int32_t RandomUpTo(int32_t n) {
    return F().random.UpTo(n);
}

const KitRandom& KitGenerator() {
    return F().random;
}

namespace {
bool g_use_once = false;
uint32_t g_once_value = 0;
uint32_t g_last_random = 0;
bool g_played_inside = false;  // the current run is a recording played inside the program's own
bool g_sounds_silenced = false;
}  // namespace

// What one run of the game owns, set aside while another run is current. The backend, handle names
// and draw state are not part of it, so both runs share them.
struct KitRun {
    KitRandom random;
    bool use_once = false;
    uint32_t once_value = 0;
    uint32_t last_random = 0;
    bool frames_unseen = false;
    bool played_inside = false;
    std::shared_ptr<replay::Seam> seam;  // null: a fresh one, off
};

std::shared_ptr<KitRun> MakeInsideKitRun() {
    auto run = std::make_shared<KitRun>();
    run->played_inside = true;
    return run;
}

// A swap undoes itself: calling it again with the same object brings the first run back. A field
// added to KitRun must be swapped here too, or it would carry over between runs.
void SwapKitRun(KitRun& run) {
    std::swap(F().random, run.random);
    std::swap(g_use_once, run.use_once);
    std::swap(g_once_value, run.once_value);
    std::swap(g_last_random, run.last_random);
    std::swap(g_frames_unseen, run.frames_unseen);
    std::swap(g_played_inside, run.played_inside);
    run.seam = replay::SwapSeam(std::move(run.seam));
}

// Holds for the next SystemRandomValue only; a second call before that replaces the value.
void UseRandomValueOnce(uint32_t value) {
    g_use_once = true;
    g_once_value = value;
}

uint32_t LastSystemRandomValue() {
    return g_last_random;
}

uint32_t SystemRandomValue() {
    // Cleared before replay is asked, so the value is used up by this call whether or not replay
    // takes it.
    const bool once = std::exchange(g_use_once, false);
    // The plus signs turn both lambdas into plain function pointers, giving the two branches one
    // type. That works only without captures, which is why the value sits in a global.
    g_last_random = replay::Random(once ? +[] { return g_once_value; } : +[] {
        static std::random_device device;
        return device();
    });
    return g_last_random;
}

int LoadImageFile(const char* path) {
    int h = B()->LoadImage(path);
    // Names are stored even with tracing off, so a trace that begins later can still show them.
    if (h >= 0) F().image_names[h] = path;
    KIT_TRACE("LoadImageFile", Quote(path), S(h));
    return h;
}

int LoadImageGrid(const char* path, int count, int columns, int rows, int cell_w, int cell_h,
                  int* handles) {
    // Filled with -1 first, because a backend may fail without writing any handle; callers can
    // then treat each cell as failed.
    for (int i = 0; i < count; ++i) handles[i] = -1;
    int result = B()->LoadImageGrid(path, count, columns, rows, cell_w, cell_h, handles);
    // Each loaded cell is named by its path and index, such as "path#3".
    for (int i = 0; i < count; ++i)
        if (handles[i] >= 0) F().image_names[handles[i]] = std::string(path) + "#" + S(i);
    KIT_TRACE("LoadImageGrid", Quote(path), S(count), S(cell_w), S(cell_h), S(result));
    return result;
}

int MakeOffscreenImage(int width, int height, bool alpha) {
    int h = B()->MakeOffscreenImage(width, height, alpha);
    if (h >= 0) F().image_names[h] = "offscreen" + S(width) + "x" + S(height);
    KIT_TRACE("MakeOffscreenImage", S(width), S(height), S(alpha), S(h));
    return h;
}

void DecodeImageSoon(int image) {
    // Not traced: a hint changes nothing the game does or draws.
    if (image >= 0) B()->DecodeImageSoon(image);
}

void DrawImage(int x, int y, int image, bool transparent) {
    KIT_TRACE("DrawImage", S(x), S(y), NameOf(F().image_names, image), S(transparent));
    // A failed image is not drawn, but the call has already been traced and so still shows up
    // there.
    if (image >= 0) B()->DrawImage(x, y, image, transparent);
}

void DrawImageStretched(float x1, float y1, float x2, float y2, int image, bool transparent) {
    KIT_TRACE("DrawImageStretched", S(x1), S(y1), S(x2), S(y2), NameOf(F().image_names, image),
              S(transparent));
    if (image >= 0) B()->DrawImageStretched(x1, y1, x2, y2, image, transparent);
}

void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour, bool filled) {
    KIT_TRACE("DrawTriangle", S(x1), S(y1), S(x2), S(y2), S(x3), S(y3), Hex(colour), S(filled));
    B()->DrawTriangle(x1, y1, x2, y2, x3, y3, colour, filled);
}

void DrawCircle(int x, int y, int radius, unsigned colour, bool filled, int thickness) {
    KIT_TRACE("DrawCircle", S(x), S(y), S(radius), Hex(colour), S(filled), S(thickness));
    B()->DrawCircle(x, y, radius, colour, filled, thickness);
}

void SetBlend(BlendMode mode, int opacity) {
    Front& f = F();
    f.blend = mode;
    f.opacity = Clamp255(opacity);
    // The arguments show the opacity asked for and the entry's state the clamped one: 300 is
    // traced as 300 with an opacity of 255.
    KIT_TRACE("SetBlend", mode == BlendMode::alpha ? "alpha" : "none", S(opacity));
    B()->SetBlend(mode, f.opacity);
}

void SetDrawBrightness(int r, int g, int b) {
    Front& f = F();
    f.bright[0] = Clamp255(r);
    f.bright[1] = Clamp255(g);
    f.bright[2] = Clamp255(b);
    KIT_TRACE("SetDrawBrightness", S(r), S(g), S(b));
    B()->SetDrawBrightness(f.bright[0], f.bright[1], f.bright[2]);
}

unsigned MakeColor(int r, int g, int b) {
    // Masking wraps where the brightness setter clamps: 256 becomes 0 and -1 becomes 255. In
    // range, 255, 128, 0 give 0xff8000.
    return (static_cast<unsigned>(r & 255) << 16) | (static_cast<unsigned>(g & 255) << 8) |
           static_cast<unsigned>(b & 255);
}

int CreateFontToHandle(const char* face, int size, int thickness, int font_type) {
    int h = B()->CreateFont(face, size, thickness, font_type);
    // The name holds only size and thickness, such as "font16/3"; the face appears in the creation
    // entry alone.
    if (h >= 0) F().font_names[h] = "font" + S(size) + "/" + S(thickness);
    KIT_TRACE("CreateFontToHandle", Quote(face), S(size), S(thickness), S(font_type), S(h));
    return h;
}

void DrawTextFormatted(int x, int y, unsigned colour, int font, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 characters and still terminated. Formatting comes first so that
    // the trace holds the text as drawn.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    KIT_TRACE("DrawText", S(x), S(y), Hex(colour), NameOf(F().font_names, font), Quote(text));
    if (font >= 0) B()->DrawText(x, y, colour, font, text);
}

int LoadSound(const char* path, int buffers) {
    int h = B()->LoadSound(path, buffers);
    if (h >= 0) F().sound_names[h] = path;
    KIT_TRACE("LoadSound", Quote(path), S(buffers), S(h));
    return h;
}

int LoadMusic(const char* path) {
    int h = B()->LoadMusic(path);
    if (h >= 0) F().sound_names[h] = path;
    KIT_TRACE("LoadMusic", Quote(path), S(h));
    return h;
}

void PlaySoundHandle(int sound, PlayType type, bool from_start) {
    KIT_TRACE("PlaySound", NameOf(F().sound_names, sound), type == PlayType::loop ? "loop" : "once",
              S(from_start));
    if (sound < 0) return;
    // Silencing holds back only the backend. The trace entry and the hook still happen, so
    // whatever follows the game's sounds sees the same calls.
    if (!g_sounds_silenced) B()->PlaySound(sound, type, from_start);
    if (F().sound_played) F().sound_played(sound);
}

void SetSoundsSilenced(bool silenced) {
    g_sounds_silenced = silenced;
}

int IsSoundPlaying(int sound) {
    return sound >= 0 ? B()->IsSoundPlaying(sound) : 0;
}

void StopSound(int sound) {
    KIT_TRACE("StopSound", NameOf(F().sound_names, sound));
    if (sound >= 0) B()->StopSound(sound);
}

void SetSoundPosition(int position, int sound) {
    KIT_TRACE("SetSoundPosition", S(position), NameOf(F().sound_names, sound));
    if (sound >= 0) B()->SetSoundPosition(position, sound);
}

void PlaySoundFile(const char* path, PlayType type) {
    KIT_TRACE("PlaySoundFile", Quote(path), type == PlayType::loop ? "loop" : "once");
    if (!g_sounds_silenced) B()->PlaySoundFile(path, type);
}

void ReadKeyboard(unsigned char table[256]) {
    // A game played inside the program's run has only its recording's keys; the watcher's are
    // the outer run's.
    if (g_played_inside) {
        // The table is the caller's and may still hold an earlier read, so it is cleared rather
        // than left alone.
        std::fill(table, table + 256, 0);
    } else {
        B()->ReadKeyboard(table);
        if (F().key_source) F().key_source(table);
        comforts::LiveKeys(table);
    }
    // Comes last, so replay works on the table after the backend, the key source and comforts have
    // all had their turn.
    replay::Keyboard(table);
}

bool KitInBrowser() {
    return web::kPage;
}

void SetKeySource(std::function<void(unsigned char table[256])> source) {
    F().key_source = std::move(source);
}

void ShowMessageBox(void* owner, const char* text, const char* caption) {
    KIT_TRACE("ShowMessageBox", Quote(text), Quote(caption));
    B()->ShowMessageBox(owner, text, caption);
}

void OpenUrl(const char* url) {
    KIT_TRACE("OpenUrl", Quote(url));
    // A recording played back is watched, not played: it opens nothing on the watcher's desktop.
    if (replay::CurrentMode() == replay::Mode::playing) return;
    B()->OpenUrl(url);
}

// There is one saved state, not a stack: a second save before the restore replaces the first.
void KitSaveDrawState() {
    Front& f = F();
    f.saved_target = f.target;
    f.saved_blend = f.blend;
    f.saved_opacity = f.opacity;
    std::copy(std::begin(f.bright), std::end(f.bright), f.saved_bright);
}

void KitRestoreDrawState() {
    Front& f = F();
    // Goes through the public setters so that Front, the backend and the trace all follow. The
    // saved copy is kept and can be restored again.
    SetDrawTarget(f.saved_target);
    SetBlend(f.saved_blend, f.saved_opacity);
    SetDrawBrightness(f.saved_bright[0], f.saved_bright[1], f.saved_bright[2]);
}

void SetStartFullscreen(bool fullscreen) {
    F().settings.fullscreen = fullscreen;
}
void SetStartWindowSize(int width, int height) {
    // Zero stands for no size chosen, and negative values are turned into it; KitWindowSize then
    // falls back to the screen mode's size.
    F().settings.window_width = std::max(0, width);
    F().settings.window_height = std::max(0, height);
}
void SetGamepadMappings(const char* path) {
    F().settings.gamepad_mappings = path;
}
void SetFullscreen(bool fullscreen) {
    // Before the start there is no window to change, so the wish is stored for Init; KitEnd copies
    // the final mode back into settings.
    if (F().started)
        B()->SetFullscreen(fullscreen);
    else
        SetStartFullscreen(fullscreen);
}
bool KitFullscreen() {
    return F().started ? B()->Fullscreen() : F().settings.fullscreen;
}
void KitWindowSize(int* width, int* height) {
    // Three sources in falling order: the live window, the stored start size, the screen mode. The
    // stored width and height fall back separately, but the live size counts only when both are
    // positive.
    const KitSettings& s = F().settings;
    *width = s.window_width > 0 ? s.window_width : s.width;
    *height = s.window_height > 0 ? s.window_height : s.height;
    if (!F().started) return;
    int w = 0, h = 0;
    B()->WindowSize(&w, &h);
    if (w > 0 && h > 0) {
        *width = w;
        *height = h;
    }
}
void MarkAsMusic(int sound) {
    if (sound >= 0) B()->MarkAsMusic(sound);
}
void SetSoundPan(int sound, int pan) {
    KIT_TRACE("SetSoundPan", NameOf(F().sound_names, sound), S(pan));
    // Limited to -100 to 100, so 250 plays as 100, while the trace keeps the 250 asked for.
    if (sound >= 0) B()->SetSoundPan(sound, std::clamp(pan, -100, 100));
}
bool KitSoundDevice() {
    // Before the start this is false without creating a backend, since the second half is not
    // evaluated.
    return F().started && B()->SoundDevice();
}
void SetSoundPlayedHook(void (*hook)(int sound)) {
    F().sound_played = hook;
}

#if defined(__SANITIZE_ADDRESS__)
// Leaks inside system libraries that SDL and the font lookup load, none of them ours: fontconfig
// loses a little while parsing its configuration, libdbus (SDL's X11 path) at shut-down. Every
// program of a sanitizer build links the kit, so the leak check of each one knows them.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this function by its C name and reads one pattern per line; a leak
    // whose call stack matches one is not reported.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
