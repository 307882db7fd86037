// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/sdl/sdl_video.h"

namespace {

// A rendered line that no frame drew for this long is freed: the cache holds about what one
// frame shows.
constexpr uint64_t kKeepFrames = 3;
constexpr FcChar32 kHiraganaA = 0x3042;
constexpr int kMaxFontSize = 1000;

// Backslashes keep fontconfig's separators in a face name from being read as syntax.
std::string EscapeFontName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\' || c == '-' || c == ':' || c == ',') out += '\\';
        out += c;
    }
    return out;
}

struct FontFile {
    std::string path;
    int index = 0;
};

// Fontconfig's best match for a pattern; with need_kana, only a match that has hiragana.
FontFile Match(const std::string& pattern_text, bool need_kana) {
    FontFile found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
    if (!pattern) return found;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return found;
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    const bool has_kana = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                          FcCharSetHasChar(charset, kHiraganaA);
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && (has_kana || !need_kana)) {
        found.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

FontFile FindFont(const std::string& face) {
    static std::map<std::string, FontFile> known;
    auto it = known.find(face);
    if (it != known.end()) return it->second;
    FontFile file;
    if (FcInit()) {
        // "ＭＳ 明朝" alone resolves to a Latin face; asking for Japanese finds a Mincho.
        const std::string name = EscapeFontName(face);
        for (const std::string& pattern : {name + ":lang=ja", std::string("serif:lang=ja")}) {
            file = Match(pattern, true);
            if (!file.path.empty()) break;
        }
        // No Japanese face installed: digits and Latin still draw.
        if (file.path.empty()) file = Match(name, false);
    }
    known[face] = file;
    return file;
}

}  // namespace

std::string FindFontFile(const std::string& face) {
    return FindFont(face).path;
}

bool SdlText::Open() {
    open_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    frame_ = 0;
    return open_;
}

void SdlText::Close() {
    DropCache();
    fonts_.clear();
    if (open_) TTF_Quit();
    open_ = false;
}

int SdlText::CreateFont(const std::string& face, int size, int thickness) {
    if (!open_ || size <= 0) return -1;
    size = std::min(size, kMaxFontSize);
    const FontFile file = FindFont(face);
    if (file.path.empty()) return -1;
    Font font;
    // At SDL_ttf's 72 dpi a point is a pixel: the em square is `size` pixels high.
    font.face.reset(TTF_OpenFontIndex(file.path.c_str(), size, file.index));
    if (!font.face) return -1;
    // The stroke grows with both the size and the thickness; thin sizes stay plain.
    font.outline = static_cast<int>(std::lround(size * std::clamp(thickness, 0, 10) / 400.0));
    if (font.outline > 0) {
        font.stroke.reset(TTF_OpenFontIndex(file.path.c_str(), size, file.index));
        if (font.stroke)
            TTF_SetFontOutline(font.stroke.get(), font.outline);
        else
            font.outline = 0;
    }
    fonts_.push_back(std::move(font));
    return static_cast<int>(fonts_.size()) - 1;
}

SurfacePtr SdlText::Render(const Font& font, unsigned colour, const std::string& text) const {
    const SDL_Color c{static_cast<Uint8>((colour >> 16) & 255),
                      static_cast<Uint8>((colour >> 8) & 255), static_cast<Uint8>(colour & 255),
                      255};
    SurfacePtr plain(TTF_RenderUTF8_Blended(font.face.get(), text.c_str(), c));
    if (!plain || !font.stroke) return plain;
    // Emboldened: the outlined glyphs with the plain ones laid over their hollow middles.
    SurfacePtr bold(TTF_RenderUTF8_Blended(font.stroke.get(), text.c_str(), c));
    if (!bold) return plain;
    SDL_Rect at{font.outline, font.outline, plain->w, plain->h};
    SDL_SetSurfaceBlendMode(plain.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(plain.get(), nullptr, bold.get(), &at);
    return bold;
}

void SdlText::Draw(int x, int y, unsigned colour, int font, const std::string& text) {
    if (font < 0 || font >= static_cast<int>(fonts_.size()) || text.empty() || !video_.Renderer())
        return;
    const Font& f = fonts_[static_cast<size_t>(font)];
    std::string key = std::to_string(font) + '/' + std::to_string(colour) + '/' + text;
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        Line line;
        line.id = ++next_id_;
        line.pixels = Render(f, colour, text);
        // The compositor reads straight ARGB, which SDL_ttf gives; anything else is converted.
        if (line.pixels && line.pixels->format->format != SDL_PIXELFORMAT_ARGB8888)
            line.pixels.reset(
                SDL_ConvertSurfaceFormat(line.pixels.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        // A line that cannot be drawn is remembered too, so it is not retried every frame.
        it = cache_.emplace(std::move(key), std::move(line)).first;
    }
    Line& line = it->second;
    line.last_frame = frame_;
    const SDL_Surface* px = line.pixels.get();
    if (!px) return;
    // The outline widens the glyphs on every side; the text keeps its top-left corner.
    const int left = x - f.outline, top = y - f.outline;
    if (video_.ComposesTarget()) {
        if (!line.sprite)
            line.sprite = std::make_shared<const compose::Sprite>(compose::MakeSprite(
                static_cast<const uint32_t*>(px->pixels), px->pitch / 4, 0, 0, px->w, px->h));
        video_.DrawComposedText(line.sprite, line.id, left, top);
        return;
    }
    if (!line.texture)
        line.texture.reset(SDL_CreateTextureFromSurface(video_.Renderer(), line.pixels.get()));
    video_.DrawTransparentTexture(line.texture.get(), SDL_Rect{left, top, px->w, px->h});
}

void SdlText::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.last_frame > kKeepFrames) {
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlText::DropCache() {
    cache_.clear();
}
