// SPDX-License-Identifier: MIT
#include "entry.h"

#include <clocale>
#include <locale>
#include <stdexcept>
#include <utility>

#include "app/accessibility.h"
#include "app/assets.h"
#include "app/hunt_sender.h"
#include "app/keyinputdata.h"
#include "app/review.h"
#include "app/scene.h"
#include "build_settings.h"
#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "game/update.h"
#include "game/world.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "screens/options.h"
#include "screens/result.h"
#include "screens/title.h"

Scene g_scene = Scene::title;
int32_t g_high_score = 0;

namespace {

bool g_begin_with_game = false;
std::string g_first_daily_date;

// KitEnd exactly once on every way out of the entry.
struct ShutdownGuard {
    ~ShutdownGuard() { KitEnd(); }
};

void HowToPlayFrame() {
    DrawImage(0, 0, g_how_to_play_image, false);
    const KeyInputData& keys = KeyInputData::Instance();
    if (keys.IsTriggered(key::z) || keys.IsTriggered(key::enter)) {
        PlaySoundHandle(g_cancel_sound, PlayType::once, true);
        EnterTitle();
    }
}

void GameFrame() {
    g_now = NowMs();
    if (!g_stunned) {
        UpdateGame();
        if (ClockPassed(g_end_time, g_now)) FinishGame();
    } else if (ClockPassed(g_stun_end, g_now)) {
        g_stunned = false;
        SpawnAnimals();
    }
    if (!FramesUnseen()) DrawGame();
    StepCaptionsFrame();
}

}  // namespace

void SetUpLocale() {
    // Narrow text is UTF-8 here, so the character handling comes from C.UTF-8, which every
    // glibc has; a user locale the system lacks falls back to "C" rather than stopping the game.
    std::locale user = std::locale::classic();
    try {
        user = std::locale("");
    } catch (const std::runtime_error&) {
    }
    std::locale::global(
        std::locale(user, std::locale("C.UTF-8"), std::locale::collate | std::locale::ctype));
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

void DispatchScene() {
    switch (g_scene) {
        case Scene::title:
            UpdateTitle();
            break;
        case Scene::how_to_play:
            HowToPlayFrame();
            break;
        case Scene::result:
            UpdateResult();
            break;
        case Scene::game:
            GameFrame();
            break;
        case Scene::options:
            UpdateOptions();
            break;
        default:
            throw std::logic_error("impossible scene");
    }
}

void BeginWithGame(const std::string& daily_date) {
    g_begin_with_game = true;
    g_first_daily_date = daily_date;
}

int RunEntry() {
    ShutdownGuard guard;
    // What is recorded carries these rules' version and checks of this game's state.
    replay::SetGame(kRulesVersion, HashGameState);
    try {
        SetUpLocale();
        SetLogOutput(false);
        ChangeWindowMode(true);
        SetScreenMode(800, 600, 32, 60);
        SetWindowIcon(101);
        SetWindowTitle("Frostmere");
        SetWindowResizable(true, true);
        SetArchiveExtension("data");
        SetArchiveKey(FROSTMERE_ARCHIVE_KEY);
        SetRunWhenInactive(true);
        if (const int failed = KitInit(); failed != 0) return failed;
        if (!KitSoundDevice()) CaptionsForSilence();
        SetDrawTarget(kBackBuffer);
        KeyInputData::Instance().Refresh();
        LoadAssets();
        // --review: the review is the whole run.
        if (RunReviewAskedFor()) return 0;
        // A recording that begins at a game plays from there, whoever plays it back.
        const bool tape_at_game =
            replay::CurrentMode() == replay::Mode::playing && replay::PlayingTape().begins_at_game;
        if (std::exchange(g_begin_with_game, false) || tape_at_game)
            StartGame(tape_at_game ? "" : g_first_daily_date);
        else
            EnterTitle();

        for (;;) {
            // Esc held long enough ends the run here too (the kit counts it on the live keys).
            if (PumpMessages() != 0) break;
            KeyInputData::Instance().Refresh();
            const bool in_game = g_scene == Scene::game;
            DispatchScene();
            // The window was closed during a review.
            if (TakeReviewQuit()) break;
            KeepSending();
            // Only a game that goes on may pause: not the frame that starts or ends one.
            SetPauseAllowed(in_game && g_scene == Scene::game);
            PresentFrame();
            ClearDrawTarget();
        }
    } catch (...) {
        ChangeWindowMode(true);
        ShowMessageBox(KitWindowHandle(), "エラーが起こりました。終了します", "unknown");
        return -1;
    }
    return 0;
}
