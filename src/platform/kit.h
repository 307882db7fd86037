// SPDX-License-Identifier: MIT
// The kit: every window, drawing, sound, keyboard, clock and random operation the game uses.
// The game sees only ints, floats and strings here; SDL stays inside the SDL backend.
// A handle of -1 means "none": drawing or playing it does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/random.h"

// ---- Choosing the backend (before KitInit) -------------------------------------------------

enum class KitBackend { sdl, headless };
// Called by the entry once; the SDL backend is the default.
void ChooseKitBackend(KitBackend backend);
KitBackend CurrentKitBackend();

// ---- Set-up, before KitInit ----------------------------------------------------------------

void SetLogOutput(bool enabled);       // the kit writes no log file when false
void ChangeWindowMode(bool windowed);  // windowed, never full screen
void SetScreenMode(int width, int height, int colour_bits, int refresh_rate);
void SetWindowIcon(int resource_id);                  // 101: the game's icon set
void SetWindowTitle(const char* title);               // the caption
void SetWindowResizable(bool resizable, bool scale);  // picture scaled with its aspect kept
void SetArchiveExtension(const char* extension);      // assets come from "*.<extension>"
void SetArchiveKey(const char* key);                  // 39 printable ASCII characters
void SetRunWhenInactive(bool run);
// On by default: PresentFrame holds the loop to 60 frames a second. Benchmarks turn it off.
void SetFramePacing(bool on);

int KitInit();  // window, graphics, sound and keyboard; 0, or the exit code the program ends with
int KitEnd();   // once, on the way out; later calls do nothing
// A window run that finds no display ends the program with this exit code.
constexpr int kExitNoDisplay = 5;
// Owner of the error box: the main window, or nullptr before KitInit.
void* KitWindowHandle();
// What draws the window and why it was chosen, for a verbose version line; probes the display
// when called before KitInit. Valid until the next call.
const char* KitRendererDescription();

// ---- Frame ---------------------------------------------------------------------------------

constexpr int kBackBuffer = -2;
void SetDrawTarget(int image);  // kBackBuffer or an off-screen image
int PumpMessages();             // nonzero once the program must end (window closed)
void PresentFrame();            // shows the frame; holds the loop to 60 frames a second
void ClearDrawTarget();         // the back buffer becomes black

// Frames nobody will see (a recording played again only to check it): the game may leave out
// composing them. Drawing reads nothing from outside, so the run takes the same inputs.
void SetFramesUnseen(bool unseen);
bool FramesUnseen();

// Milliseconds since start-up, non-negative. Read once a frame, as the frame begins (or at the
// first call before the first frame): every call in a frame returns the same value.
int32_t NowMs();

// ---- A recorded game played inside the program's run (a review) ----------------------------
// What the kit holds of a run: the generator, the system random value's seam, whether frames
// are seen, and the recording, playback and kept game at the seam. A review swaps in a run of
// its own around each of its game's frames, so the program's own run (its recording too) goes
// on as if the review's game had never been played.
struct KitRun;
// As at the program's start, and reading no live keyboard: only its recording's keys.
std::shared_ptr<KitRun> MakeInsideKitRun();
// The current run and `run` change places.
void SwapKitRun(KitRun& run);
// PumpMessages for a run played inside: the next frame of its recording, with no window to ask;
// nonzero once the recording holds no more.
int PumpPlayedFrame();

// ---- Randomness ----------------------------------------------------------------------------

// The kit's one generator: MT19937 with the original (1998) seeding.
void SeedRandom(uint32_t seed);
// Uniform integer 0..n inclusive: (next 32-bit output * (n + 1)) >> 32.
int32_t RandomUpTo(int32_t n);
// The generator itself, for the state hash.
const KitRandom& KitGenerator();
// The system's non-deterministic source, read through the kit so replays can stand in.
uint32_t SystemRandomValue();
// The next SystemRandomValue takes `value` instead of the system's source (a daily hunt's
// value), once; a recording holds it like any other.
void UseRandomValueOnce(uint32_t value);
// What the last SystemRandomValue returned (played back or not).
uint32_t LastSystemRandomValue();

// ---- Images --------------------------------------------------------------------------------

int LoadImageFile(const char* path);
// Cuts the image into `count` cells of cell_w x cell_h, `columns` by `rows`; no pixels copied.
int LoadImageGrid(const char* path, int count, int columns, int rows, int cell_w, int cell_h,
                  int* handles);
int MakeOffscreenImage(int width, int height, bool alpha);
// A loaded picture still waiting to be decoded is decoded before the others, in the order of
// these calls: what the next screen draws first. Only a hint; nothing drawn changes.
void DecodeImageSoon(int image);
void DrawImage(int x, int y, int image, bool transparent);
void DrawImageStretched(float x1, float y1, float x2, float y2, int image, bool transparent);
void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour, bool filled);
void DrawCircle(int x, int y, int radius, unsigned colour, bool filled, int thickness);

enum class BlendMode { none, alpha };
// Applies to every later drawing; the opacity is clamped to 0..255.
void SetBlend(BlendMode mode, int opacity);
// Later drawing is multiplied by each value / 255; each is clamped to 0..255.
void SetDrawBrightness(int r, int g, int b);
unsigned MakeColor(int r, int g, int b);

// ---- Text ----------------------------------------------------------------------------------

constexpr int kFontTypeDefault = -1;
constexpr int kFontTypePlain = 0;
// Size in pixels; thickness is the stroke weight (0..9 in the original kit, more is heavier).
int CreateFontToHandle(const char* face, int size, int thickness, int font_type = kFontTypeDefault);
// printf-style, at most 2047 characters; text top-left at (x, y).
void DrawTextFormatted(int x, int y, unsigned colour, int font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// ---- Sound ---------------------------------------------------------------------------------

int LoadSound(const char* path, int buffers);  // whole in memory; `buffers` plays may overlap
int LoadMusic(const char* path);               // streamed while it plays
enum class PlayType { once, loop };            // both return at once: playback is in the background
void PlaySoundHandle(int sound, PlayType type, bool from_start = true);
int IsSoundPlaying(int sound);  // 1 while playing, else 0
void StopSound(int sound);
void SetSoundPosition(int position, int sound);  // 0: back to the start
// Loads, plays in the background, and releases the sound when the play ends.
void PlaySoundFile(const char* path, PlayType type);
// While on, sounds asked for are not heard (the played hook still hears of them): a review
// playing fast or seeking.
void SetSoundsSilenced(bool silenced);

// ---- Keyboard, desktop ---------------------------------------------------------------------

// Entry k is 1 while the key with PC scan code k is down, else 0; a key pressed and let go since
// the last read is down in this one, so that no tap is lost between two frames.
void ReadKeyboard(unsigned char table[256]);
// A program playing in the player's place (the bot in a window) sets or clears entries after
// the backend filled the table, as the player's own keys would. An empty function removes it.
void SetKeySource(std::function<void(unsigned char table[256])> source);
// A modal error box with one OK button; owner may be nullptr.
void ShowMessageBox(void* owner, const char* text, const char* caption);
// Hands the address to the user's browser; never through a shell.
void OpenUrl(const char* url);

// ---- Comforts around the game: pause, fullscreen, volume -----------------------------------
// None of these changes what the game computes; at their defaults the kit behaves as without
// them.

// The game says, before each PresentFrame, whether P, Pause or a gamepad's Start may pause it
// now. While paused the kit holds the loop inside PresentFrame: the game sees no frame, NowMs
// stands still, sounds pause, and the last frame is shown darkened.
void SetPauseAllowed(bool allowed);
void SetPauseOnFocusLoss(bool on);  // off by default: the game runs on in the background
bool KitPaused();

// Before KitInit: the window's first mode and size (0 x 0: the screen mode's size).
void SetStartFullscreen(bool fullscreen);
void SetStartWindowSize(int width, int height);
// F11 and Alt+Enter toggle it in the SDL kit; the keys that do never reach the game.
bool KitFullscreen();
// Fullscreen or windowed at once, as F11 would make it (the options screen); before KitInit,
// the mode the window starts in.
void SetFullscreen(bool fullscreen);
// Before KitInit: SDL gamepad mappings to add to SDL's own, one per line, when the file exists.
void SetGamepadMappings(const char* path);
void KitWindowSize(int* width, int* height);  // the windowed size, for the next start

// 0..100 each (clamped); 100 is the sounds' own level. M toggles the mute in any scene.
void SetVolumes(int music, int effects);
void SetMute(bool muted);
bool KitMuted();
// In a browser's page: the screens show the page's keys (it has nothing to quit to).
bool KitInBrowser();
// The sound's level follows the music volume rather than the effects volume.
void MarkAsMusic(int sound);
// -100 (all left) .. 0 (centre) .. 100 (all right); applies to the sound's later plays.
void SetSoundPan(int sound, int pan);
// After KitInit: false when no audio device opened (the run is silent; sounds load as -1).
bool KitSoundDevice();
// Called with the handle each time PlaySoundHandle plays a sound; nullptr: none.
void SetSoundPlayedHook(void (*hook)(int sound));
