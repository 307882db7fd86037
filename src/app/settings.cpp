// SPDX-License-Identifier: MIT
#include "app/settings.h"

#ifndef __EMSCRIPTEN__
#include <ini.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/files/files.h"

namespace {

// A settings file is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kMaxBytes = 64 * 1024;

#ifndef __EMSCRIPTEN__
// Carried through inih's untyped user pointer so that Take can reach the settings it fills.
struct Parse {
    Settings* settings;
};

// Takes exact, lower-case words only and leaves `out` as it was on anything else. The result says
// whether the word was understood, not which value it had.
bool ReadBool(std::string_view v, bool& out) {
    for (std::string_view t : {"true", "yes", "on", "1"})
        if (v == t) return out = true, true;
    for (std::string_view f : {"false", "no", "off", "0"})
        if (v == f) return out = false, true;
    return false;
}

// Writes `out` only when the whole text is a decimal number within low..high, so a refused value
// leaves the default. `end` catches both missing digits and trailing text: "80x" stops at the x
// and is refused. errno has to be cleared first, because strtol sets it on overflow but does not
// reset it on success.
bool ReadInt(const char* v, int low, int high, int& out) {
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (errno != 0 || end == v || *end != '\0' || n < low || n > high) return false;
    out = static_cast<int>(n);
    return true;
}

bool ReadSend(std::string_view v, bool& always) {
    if (v == "always") return always = true, true;
    if (v == "ask") return always = false, true;
    return false;
}

// inih calls this for every name = value; 0 marks the line as not understood.
int Take(void* user, const char* section, const char* name, const char* value) {
    Parse& p = *static_cast<Parse*>(user);
    Settings& s = *p.settings;
    const std::string_view sec(section), key(name);
    // Stays false for an unknown section or key as well as for a bad value, so LoadSettings
    // reports them alike.
    bool ok = false;
    if (sec == "display") {
        if (key == "fullscreen") ok = ReadBool(value, s.fullscreen);
        if (key == "window_width") ok = ReadInt(value, 320, 16384, s.window_width);
        if (key == "window_height") ok = ReadInt(value, 240, 16384, s.window_height);
    } else if (sec == "sound") {
        if (key == "music_volume") ok = ReadInt(value, 0, 100, s.music_volume);
        if (key == "effects_volume") ok = ReadInt(value, 0, 100, s.effects_volume);
        if (key == "mute") ok = ReadBool(value, s.mute);
    } else if (sec == "board") {
        // Empty is the default: no board, or no name.
        if (key == "url" && (ok = !*value || ValidBoardUrl(value))) s.board_url = value;
        // `ok` is set inside the condition, so a refused name is reported and also not copied.
        if (key == "name" && (ok = !*value || ValidBoardName(value))) s.board_name = value;
        if (key == "send") ok = ReadSend(value, s.board_send_always);
    } else if (sec == "play") {
        if (key == "pause_on_focus_loss") ok = ReadBool(value, s.pause_on_focus_loss);
        if (key == "step_captions") ok = ReadBool(value, s.step_captions);
        if (key == "positional_steps") ok = ReadBool(value, s.positional_steps);
    }
    return ok ? 1 : 0;
}

#endif

}  // namespace

bool ValidBoardUrl(const std::string& url) {
    if (url.size() > 200 || (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0))
        return false;
    // The prefix test above guarantees that "//" is found, so this is the index just past it: 7
    // for http, 8 for https.
    const std::size_t host = url.find("//") + 2;
    // Refuses an address that ends at the two slashes or has a third one where the host should
    // begin.
    if (host >= url.size() || url[host] == '/') return false;
    // Non-ASCII bytes are refused along with blanks and control characters, so an international
    // host name has to be given in its ASCII form.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

// Walks the name one character at a time: the lead byte gives the length and the top bits, each
// following byte six more. "é", bytes c3 a9, starts as 3 and becomes 3 << 6 | 0x29 = 0xe9.
bool ValidBoardName(const std::string& name) {
    int characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        std::size_t length = 1;
        uint32_t code = c;
        if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07;
        } else if (c >= 0xe0) {
            length = 3;
            code = c & 0x0f;
        } else if (c >= 0xc2 && c < 0xe0) {
            length = 2;
            code = c & 0x1f;
        } else if (c >= 0x80) {
            // A continuation byte with no lead before it, or c0 or c1, which could only begin an
            // overlong form.
            return false;
        }
        // Has to come before the loop below, which reads up to name[i + length - 1].
        if (i + length > name.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(name[i + k]);
            if ((b & 0xc0) != 0x80) return false;
            code = code << 6 | (b & 0x3f);
        }
        // Indexed by length: the smallest code point that needs that many bytes. e0 80 af decodes
        // to 0x2f, which is below 0x800, and is refused.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // Overlong forms, surrogates, and control characters (C0, DEL, C1) are not a name's.
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) ||
            code < 0x20 || (code >= 0x7f && code < 0xa0))
            return false;
        i += length;
        ++characters;
    }
    // Counts code points, not bytes: 24 four-byte characters, 96 bytes in all, pass, while a
    // letter followed by a combining accent counts as two.
    return characters >= 1 && characters <= 24;
}

std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative value falls through to HOME.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/frostmere";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/frostmere";
    return "";
}

std::string LoadSettings(const std::string& path, Settings& settings) {
    const files::ReadResult read = files::ReadBounded(path, kMaxBytes);
    // Having no file yet is normal and gets no complaint.
    if (!read.ok && read.error == ENOENT) return "";
    if (!read.ok) return read.message + "; every setting at its default";
#ifdef __EMSCRIPTEN__
    // A page keeps no settings file, and the browser build has no inih.
    (void)settings;
    return "";
#else
    std::string text(read.bytes.begin(), read.bytes.end());
    // inih stops at a NUL byte: a line holding one is garbage like any other.
    for (char& c : text)
        if (c == '\0') c = '\x01';
    Parse parse{&settings};
    // inih goes on after a line that Take refuses and returns the number of the first such line,
    // or 0. The good lines before and after it are in `settings` even when a complaint is
    // returned.
    const int first = ini_parse_string(text.c_str(), Take, &parse);
    if (first == 0) return "";
    return path + ": line " + std::to_string(first) +
           " and any other line not understood left at the default";
#endif
}

// Sections, keys and words here must be ones Take understands, or the next start complains about
// the game's own file. Strings are written unescaped, so a line break in one would begin a new
// line of the file.
std::string FormatSettings(const Settings& s) {
    auto b = [](bool v) { return v ? "true" : "false"; };
    return std::string(
               "# Frostmere settings; the game rewrites this file when you change them.\n") +
           "[display]\nfullscreen = " + b(s.fullscreen) +
           "\nwindow_width = " + std::to_string(s.window_width) +
           "\nwindow_height = " + std::to_string(s.window_height) +
           "\n\n[sound]\nmusic_volume = " + std::to_string(s.music_volume) +
           "\neffects_volume = " + std::to_string(s.effects_volume) + "\nmute = " + b(s.mute) +
           "\n\n[play]\npause_on_focus_loss = " + b(s.pause_on_focus_loss) +
           "\nstep_captions = " + b(s.step_captions) +
           "\npositional_steps = " + b(s.positional_steps) + "\n\n[board]\nurl = " + s.board_url +
           "\nname = " + s.board_name + "\nsend = " + (s.board_send_always ? "always" : "ask") +
           "\n";
}

namespace {
// One flag for the whole process, read on each save, so switching it affects later saves wherever
// they come from.
bool g_saving = true;
}  // namespace

void SetSettingsSaving(bool on) {
    g_saving = on;
}
bool SettingsSaving() {
    return g_saving;
}

std::string SaveSettings(const std::string& path, const Settings& settings) {
    // Gives the same "" as a successful save, so callers report no error.
    if (!g_saving) return {};
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has no folder to make.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        // Tests `ec` and not the return value, which is also false when the folder already exists.
        if (ec) return path + ": cannot make its folder: " + ec.message();
    }
    const files::WriteResult written = files::WriteWholeFile(path, FormatSettings(settings));
    return written.ok ? std::string() : written.message;
}
