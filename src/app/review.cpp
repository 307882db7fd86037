// SPDX-License-Identifier: MIT
#include "app/review.h"

#include <algorithm>
#include <utility>

#include "app/accessibility.h"
#include "app/assets.h"
#include "app/entry.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "game/daily_hunt.h"
#include "game/draw.h"
#include "game/feature_grid.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/kit.h"
#include "platform/trace.h"
#include "screens/highscore.h"
#include "screens/result.h"
#include "screens/title.h"

namespace {

constexpr uint32_t kSeekFrames = 5 * 60;  // 5 s of frames at 60 a second
// Speeds are counted in quarters of a frame per turn of the review loop, so 8 stands for two game
// frames a turn.
constexpr int kHeardUpToQuarters = 8;     // above 2x the steps would be a rattle

// WatchKeptHunt returns at once while this is set, so a review cannot start another inside itself.
bool g_in_review = false;
bool g_quit_after_review = false;
uint32_t g_shown_frame = 0;
ReviewOutcome g_outcome;
// The request waits in these three from BeginWithReview until RunReviewAskedFor takes it.
bool g_review_asked = false;
replay::Tape g_asked_tape;
ReviewOptions g_asked_options;

// The program's own game, set aside while a review plays another in its place.
class GameAside {
public:
    // Plain values are copied and the containers moved out. The reset in the body comes after the
    // member list has taken everything, and it clears the globals that were moved from before a
    // recording uses them.
    GameAside()
        : now_(g_now),
          end_time_(g_end_time),
          score_(g_score),
          catches_(g_catch_counts),
          stunned_(g_stunned),
          stun_end_(g_stun_end),
          camera_x_(g_camera_x),
          camera_y_(g_camera_y),
          player_(std::move(g_player)),
          animals_(std::move(g_animals)),
          objects_(std::move(g_objects)),
          unsnows_(std::move(g_unsnows)),
          footprints_(std::move(g_footprints)),
          scene_(g_scene),
          high_score_(g_high_score),
          daily_date_(g_daily_date) {
        ResetGameState();
        ForgetCaptions();
    }
    // The reset comes first, to drop what the recording left behind; done after the assignments it
    // would wipe the game just put back.
    ~GameAside() {
        ResetGameState();
        g_now = now_;
        g_end_time = end_time_;
        g_score = score_;
        g_catch_counts = catches_;
        g_stunned = stunned_;
        g_stun_end = stun_end_;
        g_camera_x = camera_x_;
        g_camera_y = camera_y_;
        g_player = std::move(player_);
        g_animals = std::move(animals_);
        g_objects = std::move(objects_);
        g_unsnows = std::move(unsnows_);
        g_footprints = std::move(footprints_);
        g_scene = scene_;
        // The best never ends up lower than it was on entry: with 40 set aside, a current 55 stays
        // and a current 0 becomes 40.
        g_high_score = std::max(g_high_score, high_score_);
        g_daily_date = daily_date_;
        // The grid is not among the saved members, so it is built again, and only once the objects
        // it is built from are back.
        if (!g_objects.empty()) BuildFeatureGrid();
        ForgetCaptions();
    }
    GameAside(const GameAside&) = delete;
    GameAside& operator=(const GameAside&) = delete;

private:
    int32_t now_, end_time_, score_;
    std::array<int32_t, 7> catches_;
    bool stunned_;
    int32_t stun_end_, camera_x_, camera_y_;
    Player player_;
    // Vectors of unique_ptr cannot be copied, which is why the game changes hands by moves and why
    // this class must put it back itself.
    std::vector<std::unique_ptr<Animal>> animals_;
    std::vector<std::unique_ptr<MapObject>> objects_;
    std::vector<std::unique_ptr<Unsnow>> unsnows_;
    std::vector<Footprint> footprints_;
    Scene scene_;
    int32_t high_score_;
    std::string daily_date_;
};

// The recorded game's kit run in place for as long as it lives.
class InsideRun {
public:
    // One and the same call puts the run in and takes it out, so these guards must not nest: a
    // second one on the same run would bring the program's own run back too early.
    explicit InsideRun(KitRun& run) : run_(run) { SwapKitRun(run_); }
    ~InsideRun() { SwapKitRun(run_); }
    InsideRun(const InsideRun&) = delete;
    InsideRun& operator=(const InsideRun&) = delete;

private:
    KitRun& run_;
};

// Frames played on the way to a seek's target are neither heard nor traced.
class Unseen {
public:
    // The destructor sets both switches to false and does not restore earlier values. A silence
    // wanted after this scope has to be set again, as SeekTo does.
    Unseen() {
        HoldTrace(true);
        SetSoundsSilenced(true);
    }
    ~Unseen() {
        HoldTrace(false);
        SetSoundsSilenced(false);
    }
    Unseen(const Unseen&) = delete;
    Unseen& operator=(const Unseen&) = delete;
};

int32_t CatchesSoFar() {
    int32_t n = 0;
    for (const int32_t c : g_catch_counts) n += c;
    return n;
}

// The frame shown again without playing on (paused, or slower than the game).
void DrawShownAgain() {
    // Only drawing happens here. Going through DispatchScene, as Step does, would move the
    // recorded game on by a frame.
    switch (g_scene) {
        case Scene::game:
            DrawGame();
            break;
        case Scene::result:
            DrawResultScreen();
            break;
        case Scene::title:
            DrawImage(0, 0, g_title_image, true);
            break;
        case Scene::how_to_play:
            DrawImage(0, 0, g_how_to_play_image, false);
            break;
        case Scene::options:
            DrawImage(0, 0, g_options_image, false);
            break;
    }
}

}  // namespace

// The game can be stepped at once, but LastFrame stays 0 until frames have been played, so
// RunReview surveys before it lets anyone seek.
ReviewGame::ReviewGame(replay::Tape tape) : tape_(std::move(tape)) {
    Restart();
}

void ReviewGame::Restart() {
    run_ = MakeInsideKitRun();
    {
        InsideRun inside(*run_);
        // Playback has to start with the new run already swapped in, or it would be set up on the
        // program's own run.
        replay::StartPlaying(tape_);
        ResetGameState();
        ForgetCaptions();
        // A seek backwards arrives here with the keys of the frame it left; without clearing them
        // they would count as held at the start of the recording.
        KeyInputData::Instance().Clear();
        // As the program begins a run: the keyboard at start-up, then the first scene.
        KeyInputData::Instance().Refresh();
        if (tape_.begins_at_game)
            StartGame();
        else
            EnterTitle();
    }
    // last_frame_ and marks_ are left alone on purpose: a rewind must not forget how long the
    // recording is or where its catches were.
    frame_ = 0;
    seam_frames_ = 0;
    ended_ = false;
    diverged_ = false;
    report_.clear();
    tracks_.Clear();
}

bool ReviewGame::Step(bool seen) {
    if (ended_) return false;
    // Where the animals were before this frame: the frame draws with that, and so does the
    // same frame drawn again while paused.
    tracks_.Note();
    bool played = false;
    {
        InsideRun inside(*run_);
        SetFramesUnseen(!seen);
        // The program's frame loop, as the recorded run went through it.
        if (PumpPlayedFrame() == 0) {
            KeyInputData::Instance().Refresh();
            DispatchScene();
            played = true;
        }
        // The frame count, the ending and the report are read while the recorded run is still
        // swapped in, and copied so that they can be asked for between frames.
        seam_frames_ = replay::Frames();
        // A frame can be played and still turn out to have diverged. Step then returns true for
        // it, with ended_ set, and false from the next call on.
        if (replay::PlaybackEnding() == replay::Ending::diverged) {
            diverged_ = true;
            report_ = replay::DivergenceReport();
            ended_ = true;
        } else if (!played) {
            ended_ = true;
        }
    }
    if (played) ++frame_;
    // This only grows: back at frame 200 of a recording surveyed to 3600, it still says 3600.
    last_frame_ = std::max(last_frame_, frame_);
    return played;
}

uint64_t ReviewGame::StateHash() {
    InsideRun inside(*run_);
    return HashGameState();
}

void ReviewGame::SeekTo(uint32_t frame, bool heard) {
    // The upper bound is raised to at least 1 because std::clamp needs its bounds in order, and
    // last_frame_ may still be 0.
    frame = std::clamp<uint32_t>(frame, 1, std::max<uint32_t>(last_frame_, 1));
    {
        Unseen unseen;
        // The present frame counts as behind too, since a frame is shown by playing it. From frame
        // 500, a seek to 500 restarts, plays 499 frames unseen and leaves the 500th to the visible
        // step below.
        if (frame <= frame_) Restart();
        while (frame_ + 1 < frame && Step(false)) {
        }
    }
    SetSoundsSilenced(!heard);
    Step(true);
    SetSoundsSilenced(false);
}

void ReviewGame::Survey() {
    {
        Unseen unseen;
        Restart();
        marks_.clear();
        int32_t catches = 0;
        bool stunned = false;
        while (Step(false)) {
            const int32_t now = CatchesSoFar();
            // Totals are compared, so two catches in one frame leave one mark. The total is
            // followed downwards as well: should it go from 3 to 0, the next catch is still
            // marked.
            if (now > catches) marks_.push_back({frame_, false});
            catches = now;
            // Only the frame where the stun begins is marked, however long it lasts.
            if (g_stunned && !stunned) marks_.push_back({frame_, true});
            stunned = g_stunned;
        }
        Restart();
    }
}

ReviewOutcome RunReview(const replay::Tape& tape, const ReviewOptions& options) {
    LoadAssets();
    LoadReviewAssets();
    ReviewOutcome out;
    g_in_review = true;
    // Keys down as the review begins (R) count as held, not as pressed.
    unsigned char before[256] = {};
    unsigned char live[256] = {};
    for (int k = 0; k < 256; ++k) before[k] = KeyInputData::Instance().IsHeld(k) ? 1 : 0;
    const bool saving = HighScoreSaving();
    SetHighScoreSaving(false);  // somebody's hunt played again is nobody's new best
    for (const int music : {g_result_music, g_title_music}) StopSound(music);
    {
        // Declared before `game`, so it is destroyed after it, and the program's own state returns
        // only when the recorded game is done with.
        GameAside aside;
        ReviewGame game(tape);
        game.Survey();
        ReviewView view{false, &game.AnimalTracks()};
        SetReviewView(view);
        SetPlayFieldOverlay(DrawReviewOverlay);
        bool paused = false;
        // An index into kReviewSpeeds, held within 0 to 5 by the Up and Down keys.
        int speed = 2;
        int quarters = 0;  // of a frame, owed at speeds below 1
        bool music_on = false;
        bool music_begun = false;
        bool leaving = false;
        for (;;) {
            if (PumpMessages() != 0) {
                out.window_closed = true;
                break;
            }
            ReadKeyboard(live);
            bool down[256];
            // A key counts as pressed only in the turn it goes down, so one held does not repeat.
            // `before` may be overwritten only after this comparison.
            for (int k = 0; k < 256; ++k) down[k] = live[k] == 1 && before[k] != 1;
            std::copy(live, live + 256, before);
            const auto pressed = [&down](int k) { return down[k]; };
            // The review is left once the key that leaves it comes up, so that the screen it
            // returns to never sees that key go down. Esc held on quits the program from here as
            // from anywhere (the kit counts it; PumpMessages above then ends the review).
            if (pressed(key::escape) || pressed(key::x)) leaving = true;
            if (leaving && live[key::escape] != 1 && live[key::x] != 1) break;

            const uint32_t last = game.LastFrame();
            // Seeks are only noted here and carried out once below; when several keys ask in the
            // same turn, the last one tested wins.
            bool seek = false;
            uint32_t target = game.Frame();
            const auto seek_to = [&](int64_t frame) {
                seek = true;
                target = static_cast<uint32_t>(std::clamp<int64_t>(frame, 1, last));
            };
            if (pressed(key::space) || pressed(key::z)) {
                // The end of the recording forces a pause, so Space there means watching again
                // from the first frame.
                if (game.AtEnd() && paused) seek_to(1);
                paused = !paused;
            }
            if (pressed(key::up)) speed = std::min(speed + 1, 5);
            if (pressed(key::down)) speed = std::max(speed - 1, 0);
            if (pressed(key::v)) view.whole_field = !view.whole_field;
            if (pressed(key::tab)) view.animals_hidden = !view.animals_hidden;
            SetReviewView(view);
            // The frame is widened to 64 bits before the subtraction: at frame 120 it gives -180,
            // which is clamped to 1, where unsigned arithmetic would wrap to a huge number.
            if (pressed(key::left) || pressed(key::page_up))
                seek_to(int64_t{game.Frame()} - kSeekFrames);
            if (pressed(key::right) || pressed(key::page_down))
                seek_to(int64_t{game.Frame()} + kSeekFrames);
            if (pressed(key::home)) seek_to(1);
            for (int d = 1; d <= 9; ++d)
                if (pressed(key::digit1 + d - 1)) seek_to(int64_t{last} * d / 10);
            if (paused && pressed(key::comma)) seek_to(int64_t{game.Frame()} - 1);
            const bool step_once = paused && pressed(key::period);

            const bool heard = kReviewSpeeds[speed] <= kHeardUpToQuarters;
            bool shown = false;
            if (seek) {
                if (music_on) StopSound(g_play_music);
                music_on = false;
                game.SeekTo(target, heard);
                shown = true;
            } else if (step_once) {
                shown = game.Step(true);
            } else if (!paused) {
                SetSoundsSilenced(!heard);
                // What does not fill a whole frame is carried over. At 1 quarter a turn, three
                // turns play nothing and the fourth plays a frame; at 6, turns play one and two
                // frames by turns.
                quarters += kReviewSpeeds[speed];
                const int steps = quarters / 4;
                quarters %= 4;
                for (int i = 0; i < steps; ++i) {
                    // Of several steps in a turn only the last is drawn and traced. If the
                    // recording ends on an earlier one, `shown` stays false and the frame is drawn
                    // again below.
                    const bool seen = i == steps - 1;
                    if (seen) {
                        shown = game.Step(true);
                    } else {
                        HoldTrace(true);
                        const bool more = game.Step(false);
                        HoldTrace(false);
                        if (!more) break;
                    }
                }
                SetSoundsSilenced(false);
            }
            if (game.AtEnd()) paused = true;
            if (!shown) DrawShownAgain();
            g_shown_frame = game.Frame();

            const bool music_wanted = !paused && heard && g_scene == Scene::game;
            if (music_wanted != music_on) {
                // The exchange makes the last argument true for the first start in this review and
                // false for the later ones, after a pause or a seek.
                if (music_wanted)
                    PlaySoundHandle(g_play_music, PlayType::once,
                                    !std::exchange(music_begun, true));
                else
                    StopSound(g_play_music);
                music_on = music_wanted;
            }

            ReviewBar bar;
            bar.frame = game.Frame();
            bar.frames = std::max(game.LastFrame(), game.Frame());
            bar.speed_index = speed;
            bar.paused = paused;
            bar.whole_field = view.whole_field;
            bar.animals_hidden = view.animals_hidden;
            bar.at_end = game.AtEnd();
            bar.marks = &game.Marks();
            DrawReviewBar(bar);
            SetPauseAllowed(false);  // the review has its own pause
            PresentFrame();
            ClearDrawTarget();
            // Tested after PresentFrame, so the last frame is still presented before the loop
            // ends.
            if (options.leave_at_end && game.AtEnd()) break;
        }
        out.finished = game.AtEnd() && !game.Diverged();
        out.diverged = game.Diverged();
        out.report = game.Report();
        out.seam_frames = game.SeamFrames();
        // These globals still hold the recorded game; once this block closes they are the
        // program's own again.
        out.score = g_score;
        out.catches = g_catch_counts;
        out.state_hash = game.StateHash();
        // The view points at the tracks inside `game`, so overlay and view are let go before
        // `game` is destroyed.
        SetPlayFieldOverlay(nullptr);
        SetReviewView({});
        for (const int music : {g_play_music, g_result_music, g_title_music}) StopSound(music);
    }
    // Keys still down are handed over as held, so the next screen does not take them for new
    // presses.
    KeyInputData::Instance().HoldAll(before);
    SetHighScoreSaving(saving);
    g_shown_frame = 0;
    g_in_review = false;
    g_outcome = out;
    return out;
}

void WatchKeptHunt() {
    replay::Tape tape;
    if (g_in_review || !replay::KeptGame(tape)) return;
    const Scene scene = g_scene;
    const ReviewOutcome out = RunReview(tape, {});
    if (out.window_closed) g_quit_after_review = true;
    // RunReview stopped the result music on its way in, so a result screen gets it started again.
    if (scene == Scene::result) PlaySoundHandle(g_result_music, PlayType::loop, true);
}

bool TakeReviewQuit() {
    return std::exchange(g_quit_after_review, false);
}

void BeginWithReview(replay::Tape tape, const ReviewOptions& options) {
    g_review_asked = true;
    g_asked_tape = std::move(tape);
    g_asked_options = options;
}

bool RunReviewAskedFor() {
    // The flag is cleared before the review runs, so one request gives one review, and the tape is
    // moved out rather than kept.
    if (!std::exchange(g_review_asked, false)) return false;
    RunReview(std::exchange(g_asked_tape, {}), g_asked_options);
    return true;
}

const ReviewOutcome& LastReviewOutcome() {
    return g_outcome;
}

uint32_t ReviewShownFrame() {
    return g_shown_frame;
}
