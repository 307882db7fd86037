// SPDX-License-Identifier: MIT
#include "run_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "app/exit_codes.h"
#include "app/settings.h"
#include "app/user_dir.h"
#include "game/daily_hunt.h"
#include "platform/assets/data_dirs.h"

namespace {

// Decides which of the two lists in --help a switch is printed in.
enum class Group { player, developer };

// One row per switch: what it sets in RunOptions (a flag, a count or a file name) and its help.
struct Switch {
    // The rows below use designated initialisers, which C++ wants in the order of these members; a
    // new member has to be placed with that in mind.
    const char* name;
    char letter = 0;              // its one-letter form, if any
    // Null means the switch takes no argument: ParseRunOptions tells getopt so from this field
    // alone. A row with a count, file or text target therefore needs it set.
    const char* value = nullptr;  // what it takes, as --help names it
    Group group = Group::developer;
    const char* help = "";
    // This and the other member pointers say which field of RunOptions the row writes. Apply tests
    // each in turn, so a row may set several, as --review sets a file and also players_game.
    bool RunOptions::*flag = nullptr;
    int RunOptions::*count = nullptr;
    int least = 0;             // the smallest count allowed
    // A bound of 100 or less also changes the message for a bad number, which then names the whole
    // range.
    int most = 1'000'000'000;  // and the largest
    std::string RunOptions::*file = nullptr;
    // Two switches can share one field this way: of --fullscreen and --windowed, the one given
    // last wins.
    int RunOptions::*choice = nullptr;  // set to choice_value
    int choice_value = 0;
    std::string RunOptions::*text = nullptr;  // any text but an empty one
    bool not_players_game = false;            // the run is not the player's own game in the window
};

// The one table behind parsing and --help, printed in this order within each group.
// CheckCombination and ParseRunOptions also refer to some switches by name, so renaming a row
// means looking there too.
const Switch kSwitches[] = {
    {.name = "help",
     .letter = 'h',
     .group = Group::player,
     .help = "show this help and exit",
     .flag = &RunOptions::help},
    {.name = "version",
     .letter = 'v',
     .group = Group::player,
     .help = "show the version and exit",
     .flag = &RunOptions::version},
    {.name = "verbose",
     .group = Group::player,
     .help = "with --version: also what would draw the window, and why",
     .flag = &RunOptions::verbose},
    {.name = "user-dir",
     .group = Group::player,
     .help = "keep the best score in your own data folder (see below)",
     .flag = &RunOptions::user_dir},
    {.name = "fullscreen",
     .group = Group::player,
     .help = "start in fullscreen (F11 or Alt+Enter toggles; not saved)",
     .choice = &RunOptions::fullscreen,
     .choice_value = 1},
    {.name = "windowed",
     .group = Group::player,
     .help = "start in a window (not saved)",
     .choice = &RunOptions::fullscreen,
     .choice_value = 0},
    {.name = "music-volume",
     .value = "N",
     .group = Group::player,
     .help = "music volume 0 to 100 for this run",
     .count = &RunOptions::music_volume,
     .most = 100},
    {.name = "effects-volume",
     .value = "N",
     .group = Group::player,
     .help = "effects volume 0 to 100 for this run",
     .count = &RunOptions::effects_volume,
     .most = 100},
    {.name = "mute",
     .group = Group::player,
     .help = "no sound this run (M toggles)",
     .flag = &RunOptions::mute},
    {.name = "daily",
     .value = "DATE",
     .group = Group::player,
     .help = "play the daily hunt of DATE (YYYY-MM-DD, or today) at once",
     .text = &RunOptions::daily_date},
    {.name = "board",
     .value = "URL",
     .group = Group::player,
     .help = "send daily hunts to the board at URL this run (U on the result screen)",
     .text = &RunOptions::board_url},
    {.name = "name",
     .value = "NAME",
     .group = Group::player,
     .help = "your name on the board this run",
     .text = &RunOptions::board_name},
    {.name = "review",
     .value = "FILE",
     .group = Group::player,
     .help = "watch a recorded hunt again with every animal shown (R on the result screen)",
     .file = &RunOptions::review_file,
     .not_players_game = true},
    {.name = "headless",
     .help = "no window or audio device; virtual 60 Hz clock",
     .flag = &RunOptions::headless,
     .not_players_game = true},
    {.name = "frames",
     .value = "N",
     .help = "headless: stop after N frames",
     .count = &RunOptions::frames},
    {.name = "keys",
     .value = "FILE",
     .help = "headless: key script, lines of \"KEY FIRST_FRAME LAST_FRAME\"",
     .file = &RunOptions::keys_file},
    {.name = "bot",
     .help = "headless: a bot plays from the title",
     .flag = &RunOptions::bot,
     .not_players_game = true},
    {.name = "games",
     .value = "N",
     .help = "bot: quit after N games (1 or more)",
     .count = &RunOptions::games,
     .least = 1},
    {.name = "soak-report",
     .help = "bot: memory after games 10, 100, 1000 and the last",
     .flag = &RunOptions::soak_report},
    {.name = "test-game",
     .help = "tests: the bot plays games of 5, 10, 15, then 20 s in the window; their best is kept",
     .flag = &RunOptions::test_game},
    {.name = "record",
     .value = "FILE",
     .help = "keep the keys, clock and random source of this run in FILE",
     .file = &RunOptions::record_file},
    {.name = "replay",
     .value = "FILE",
     .help = "play a recording back, in the window or headless",
     .file = &RunOptions::replay_file,
     .not_players_game = true},
    {.name = "trace",
     .value = "FILE",
     .help = "write every kit call, one per line",
     .file = &RunOptions::trace_file},
};
// The keys, the settings and the files, as --help lists them; the manual page and the README
// say the same (tests/app/check_manual.sh holds them to these rows).
struct Row {
    const char* name;
    const char* text;
};
// Rows of the same screen have to stand together, because PrintHelp leaves the name out only when
// it equals the one in the row just before.
const Row kKeys[] = {
    {"title", "Z, X or Enter: start a game; D: today's daily hunt; H: how to play; O: options"},
    {"how to play", "Z or Enter: back to the title"},
    {"options", "Up and Down: choose; Left and Right: change; Enter: toggle; Esc or X: back"},
    {"game", "W A S D or the arrow keys: walk (diagonals too); P, Pause or Esc: pause and resume"},
    {"game", "C: step captions on or off"},
    {"result", "T: share the score in the browser; U: send a daily hunt to the board"},
    {"result", "R: watch this hunt again; X, Z or Enter: back to the title"},
    {"review", "Space: pause; Left/Right: 5 s back/on; Up/Down: speed; Home: start"},
    {"review", "1-9: that tenth; comma/full stop: a frame back/on while paused"},
    {"review", "V: the whole field; Tab: the animals hidden or shown; Esc or X: leave"},
    {"anywhere", "Esc (held): quit, also from the pause; M: sound off or on"},
    {"anywhere", "F11 or Alt+Enter: fullscreen or windowed"},
    {"gamepad", "d-pad or left stick: walk; A: Z; B: X; Y: T; Start: pause; Back: H (held: quit)"},
};
// Under [display], [sound], [play] and [board] in settings.ini.
const Row kSettings[] = {
    {"fullscreen", "true or false"},
    {"window_width", "the window's size for the next start"},
    {"window_height", ""},
    {"music_volume", "0 to 100"},
    {"effects_volume", "0 to 100"},
    {"mute", "true or false"},
    {"pause_on_focus_loss", "pause a game when the window loses the focus"},
    {"step_captions", "show what each step sound is"},
    {"positional_steps", "steps heard from their side"},
    {"url", "a board's address; empty: no board, and no network"},
    {"name", "your name on the board"},
    {"send", "ask (U sends) or always"},
};
const Row kFiles[] = {
    {"settings.ini", "the settings: $XDG_CONFIG_HOME/frostmere, else ~/.config/frostmere"},
    {"gamecontrollerdb.txt", "more gamepad mappings, beside settings.ini"},
    {"result.txt", "the best score (see below)"},
    {"daily.txt", "each day's best, beside result.txt"},
    {"outbox/", "daily hunts waiting for the board, in the data folder"},
    {"frostmere.data", "the pictures and sounds (see below)"},
};

// Letters are below 256, so the two kinds of id cannot collide: "user-dir", row 3, becomes 259,
// while "help" keeps 'h'.
constexpr int kLongOnly = 256;  // getopt_long's value for row i without a letter: kLongOnly + i

// A letter getopt refused, with the argument it came in when that held more: in the middle of
// "-v.rec" getopt has not yet moved past the argument, at its end it has.
std::string LetterIn(int argc, char** argv, char letter) {
    const std::string shown = std::string("-") + letter;
    // Both neighbours of optind are tried, the one before it first. For "-v.rec" the refused
    // letter is '.', and the message reads "-. (in -v.rec)".
    for (const int i : {optind - 1, optind}) {
        // Index 0 is the program's name, and optind may already be past the last argument.
        if (i <= 0 || i >= argc) continue;
        const std::string_view arg = argv[i];
        if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' &&
            arg.find(letter, 1) != std::string_view::npos)
            return shown + " (in " + std::string(arg) + ")";
        if (arg == shown) return shown;
    }
    // Neither argument explains the letter, so it is named without its surroundings.
    return shown;
}

bool ParseCount(const char* text, int least, int most, int& out) {
    // strtol would skip leading blanks and take a sign; asking for a digit first rules both out.
    if (*text < '0' || *text > '9') return false;  // no blank, sign or empty text
    char* end = nullptr;
    // strtol sets errno when the number overflows but does not clear it on success, so an old
    // value would look like a failure.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // Text after the digits, as in "12x", is refused. The range is checked while the value is
    // still a long, so the cast below cannot cut it, and `out` keeps its old value on failure.
    if (errno != 0 || *end != '\0' || v < least || v > most) return false;
    out = static_cast<int>(v);
    return true;
}

// Sets what one switch asks for; false with a reason when its value is unusable.
bool Apply(const Switch& s, const char* value, RunOptions& o, std::string& error) {
    // Messages name the switch by its long form, also when its letter was used.
    const std::string name = std::string("--") + s.name;
    if (s.flag) o.*s.flag = true;
    if (s.choice) o.*s.choice = s.choice_value;
    if (s.not_players_game) o.players_game = false;
    // The message follows the row's bounds: --music-volume asks for a number from 0 to 100,
    // --games for a count of 1 or more, and --frames just for a count.
    if (s.count && !ParseCount(value, s.least, s.most, o.*s.count))
        error = name + (s.most <= 100 ? " needs a number from " + std::to_string(s.least) + " to " +
                                            std::to_string(s.most)
                        : s.least > 0 ? " needs a count of " + std::to_string(s.least) + " or more"
                                      : " needs a count");
    if (s.file) {
        // An empty name must be refused here, because an empty string in RunOptions is how later
        // checks see that the switch was not given.
        if (!*value) error = name + " needs a file name";
        o.*s.file = value;
    }
    if (s.text) {
        if (!*value) error = name + " needs a value";
        o.*s.text = value;
    }
    // Comparing the member pointer singles out --daily among the text switches. The test on
    // `error` keeps the message about an empty value from being replaced by the one about dates.
    if (s.text == &RunOptions::daily_date && error.empty() && !ParseHuntDate(value, o.daily_date))
        error = name + " needs a date YYYY-MM-DD or today, not " + value;
    return error.empty();
}

// A folder named as a file would only fail later, or worse, read as an empty file.
bool CheckNotFolder(const char* what, const std::string& path, std::string& error) {
    std::error_code ec;
    // The overload with an error code does not throw. A path that does not exist or cannot be
    // examined is no folder to it and passes, so this is no test that the file can be opened.
    if (path != "-" && std::filesystem::is_directory(path, ec)) {
        error = std::string(what) + " " + path + ": is a folder, not a file";
        return false;
    }
    return true;
}

// Returns the first conflict found, or an empty string when there is none. `given` holds the long
// names of the switches seen, for those whose field alone does not tell whether they were on the
// command line.
std::string CheckCombination(const RunOptions& o, const std::set<std::string_view>& given) {
    // replay_file may also come from a recording named without a switch, so these rules cover that
    // form as well.
    if (!o.record_file.empty() && !o.replay_file.empty())
        return "--record and --replay exclude each other";
    if (!o.replay_file.empty() && (o.bot || !o.keys_file.empty()))
        return "--replay brings its own keys: no --bot or --keys with it";
    if (!o.replay_file.empty() && !o.daily_date.empty())
        return "--replay brings its own game: no --daily with it";
    if (!o.review_file.empty() && (!o.record_file.empty() || !o.replay_file.empty() || o.bot ||
                                   !o.daily_date.empty() || o.test_game))
        return "--review plays a recording of its own: no --record, --replay, --bot, --daily or "
               "--test-game with it";
    if (o.test_game && (o.headless || o.bot || !o.replay_file.empty() || !o.record_file.empty()))
        return "--test-game plays in the window on its own: no --headless, --bot, --replay or "
               "--record with it";
    // Without --headless these would be ignored and the window game would run on.
    if (!o.headless)
        for (const char* name : {"frames", "keys", "bot"})
            if (given.count(name)) return std::string("--") + name + " needs --headless";
    // With --version or --help the caller returns before this check, so a --verbose that gets here
    // came without either.
    if (given.count("verbose")) return "--verbose goes with --version";
    if (!o.bot)
        for (const char* name : {"games", "soak-report"})
            if (given.count(name)) return std::string("--") + name + " needs --bot";
    return {};
}

}  // namespace

// Fields are written as the switches are read, so after a false return `options` may be partly
// filled and only `error` is of use.
bool ParseRunOptions(int argc, char** argv, RunOptions& options, std::string& error) {
    std::vector<option> longs;
    std::string letters = ":";  // a leading ':' tells a missing value from an unknown switch
    for (size_t i = 0; i < std::size(kSwitches); ++i) {
        const Switch& s = kSwitches[i];
        // The id is what getopt_long hands back for the row: its letter, or a number from which
        // the row's index can be worked out again.
        const int id = s.letter ? s.letter : kLongOnly + static_cast<int>(i);
        longs.push_back({s.name, s.value ? required_argument : no_argument, nullptr, id});
        // No ':' follows the letter, so a one-letter form cannot take a value. With the present
        // table the string ends up as ":hv", and neither of those needs one.
        if (s.letter) letters += s.letter;
    }
    // getopt_long finds the end of the list by this row of zeros.
    longs.push_back({nullptr, 0, nullptr, 0});

    // getopt would otherwise print its own messages; here the reason goes back to the caller in
    // `error`.
    opterr = 0;
    optind = 0;  // also resets getopt's own state between calls
    std::set<std::string_view> given;
    for (;;) {
        const int id = getopt_long(argc, argv, letters.c_str(), longs.data(), nullptr);
        if (id == -1) break;
        // For a refused long switch or a missing value this is the switch as typed. When getopt is
        // still inside a group of letters it is an earlier argument, which is why LetterIn looks
        // for itself.
        const std::string arg = argv[optind - 1];
        if (id == '?') {
            // "--help=x" also lands here, with optopt set to the switch's own value.
            const bool long_with_value = arg.rfind("--", 0) == 0 && arg.find('=') != arg.npos;
            // optopt is 0 for an unknown long switch and 256 or more for a known one without a
            // letter; neither can be shown as a letter.
            const bool letter = !long_with_value && optopt > 0 && optopt < 256;
            error = "unknown switch " + (letter ? LetterIn(argc, argv, char(optopt)) : arg);
            return false;
        }
        if (id == ':') {
            error = arg + " needs a value";
            return false;
        }
        const Switch* s = &kSwitches[0];
        // Rows without a letter are found by index, the others by walking the table. The walk
        // needs no end test, since getopt returns only letters that came from these rows.
        if (id >= kLongOnly)
            s = &kSwitches[id - kLongOnly];
        else
            while (s->letter != id) ++s;
        // The table's name is stored, not what was typed: getopt_long also takes shortened forms
        // such as --head, and CheckCombination looks for full names.
        given.insert(s->name);
        if (!Apply(*s, optarg, options, error)) return false;
    }
    // One file without a switch is a recording to play, as a file manager hands it over.
    if (optind < argc) {
        // The comparison is used as an index too. With "a.rec b.rec" it adds 1 and the message
        // names b.rec; with "--replay a.rec b.rec" it adds 0 and names b.rec, the only one left
        // over.
        if (argc - optind > 1 || !options.replay_file.empty()) {
            error = std::string("unexpected argument ") + argv[optind + (argc - optind > 1)];
            return false;
        }
        // These two lines do what the --replay row does through Apply, so the two ways of naming a
        // recording have to be kept alike.
        options.replay_file = argv[optind];
        options.players_game = false;
        if (options.replay_file.empty()) {
            error = "an empty file name";
            return false;
        }
    }
    // Help and version skip the checks on combinations and files, but a switch that cannot be
    // parsed has already failed above.
    if (options.help || options.version) return true;

    error = CheckCombination(options, given);
    if (!error.empty()) return false;
    // The positions matter: the loop after the folder check picks entries 0, 3 and 4 as the files
    // a run reads, so a new row belongs at the end or those numbers must change.
    const std::pair<const char*, const std::string*> files[] = {
        {"--keys", &options.keys_file},     {"--trace", &options.trace_file},
        {"--record", &options.record_file}, {"--replay", &options.replay_file},
        {"--review", &options.review_file},
    };
    for (const auto& [what, path] : files)
        if (!path->empty() && !CheckNotFolder(what, *path, error)) return false;
    // "-" is standard output for what a run writes; what it reads comes from a named file.
    for (const auto& [what, path] : {files[0], files[3], files[4]})
        if (*path == "-")
            return (error = std::string(what) + " reads a file, not standard input"), false;
    return true;
}

namespace {
void PrintSwitches(std::FILE* out, Group group) {
    for (const Switch& s : kSwitches) {
        if (s.group != group) continue;
        // Both beginnings are six characters wide, so the long names line up whether or not a
        // switch has a letter.
        std::string left = s.letter ? std::string("-") + s.letter + ", --" : "    --";
        left += s.name;
        if (s.value) left += std::string(" ") + s.value;
        // The width of 20 is a minimum and cuts nothing off: "    --effects-volume N" takes 22,
        // and its help text starts two columns further right.
        std::fprintf(out, "  %-20s %s\n", left.c_str(), s.help);
    }
}
}  // namespace

void PrintHelp(std::FILE* out) {
    std::fputs(
        "usage: frostmere [SWITCH]... [RECORDING]\n"
        "Hunt animals you never see in a snowfield: follow their footprints and their steps.\n"
        "A RECORDING named alone is played back, as with --replay.\n\n",
        out);
    PrintSwitches(out, Group::player);
    std::fputs("\nKeys:\n", out);
    // Starts empty, which no row's name is, so the first row always prints its name.
    const char* last = "";
    for (const Row& k : kKeys) {
        std::fprintf(out, "  %-12s %s\n", std::strcmp(k.name, last) == 0 ? "" : k.name, k.text);
        last = k.name;
    }
    std::fputs("\nSettings, in settings.ini ([display], [sound], [play], [board]):\n", out);
    for (const Row& s : kSettings) std::fprintf(out, "  %-20s %s\n", s.name, s.text);
    std::fputs("\nFiles:\n", out);
    for (const Row& f : kFiles) std::fprintf(out, "  %-20s %s\n", f.name, f.text);
    std::fputs("\nBest score: result.txt in the working directory (", out);
    // With an error code current_path does not throw; if the folder cannot be found out the path
    // is empty and plain "result.txt" is printed.
    std::error_code ec;
    std::fputs((std::filesystem::current_path(ec) / "result.txt").c_str(), out);
    std::fputs(
        " now);\n"
        "  with --user-dir in $XDG_DATA_HOME/frostmere, else ~/.local/share/frostmere\n"
        "  (",
        out);
    std::string user_dir;
    std::string ignored;
    // The joined string is a temporary that lives until fputs has returned, so its c_str() may be
    // passed on directly. The reason for a failure is dropped, as help only says that the folder
    // is not known.
    std::fputs(UserDirPath(user_dir, ignored) ? (user_dir + "/result.txt").c_str() : "not known",
               out);
    std::fputs(
        " here). Only your own games write it:\n"
        "  recordings played back (--replay) and the bot (--bot) read it, never write it.\n"
        "Data: the packed archive frostmere.data, from the first of these folders that has it:\n",
        out);
    const char* chosen = std::getenv("FROSTMERE_DATA_DIR");
    // A variable set to nothing is listed as not set, the same as one that is missing.
    if (!chosen || !*chosen) std::fputs("  $FROSTMERE_DATA_DIR (not set)\n", out);
    for (const std::string& folder : DataFolders()) std::fprintf(out, "  %s\n", folder.c_str());
    std::fputs("\nDeveloper switches:\n", out);
    PrintSwitches(out, Group::developer);
    // The numbers come from the constants in exit_codes.h, and their order in the argument list
    // has to match the order of the lines in the text.
    std::fprintf(out,
                 "\nExit status:\n"
                 "  %-3d normal end\n"
                 "  %-3d bad command line, or a file named on it that cannot be used\n"
                 "  %-3d damaged, truncated or foreign recording\n"
                 "  %-3d a playback that went astray or ended otherwise than recorded\n"
                 "  %-3d no display to open a window on (use a desktop session, or --headless)\n"
                 "  %-3d a recording made by another version of the game's rules\n"
                 "  %-3d an error ended the game (the error box)\n",
                 kExitOk, kExitUsage, kExitBadRecording, kExitReplayDiffers, kExitNoDisplay,
                 kExitOtherRules, kExitErrorBox);
}
