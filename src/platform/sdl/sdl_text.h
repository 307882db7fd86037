// SPDX-License-Identifier: MIT
// Fonts found through fontconfig, text drawn with SDL_ttf, and a cache of rendered lines so
// that a text that did not change since the last frame is not rasterised again. The compositor
// draws a line where it composes the target, SDL elsewhere.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/compose/sprite.h"
#include "platform/sdl/sdl_owned.h"

class SdlVideo;

// The font file for a face name, preferring a face that has Japanese kana: the game asks for
// a Windows face that Linux lacks. Empty when fontconfig finds nothing at all.
std::string FindFontFile(const std::string& face);

class SdlText {
public:
    explicit SdlText(SdlVideo& video) : video_(video) {}
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;
    ~SdlText() { Close(); }
    bool Open();
    void Close();

    int CreateFont(const std::string& face, int size, int thickness);
    void Draw(int x, int y, unsigned colour, int font, const std::string& text);
    // Called once a frame: lines not drawn for a few frames are dropped.
    void EndFrame();
    // After a render reset the cached textures are gone or stale.
    void DropCache();
    size_t CachedLines() const { return cache_.size(); }

private:
    struct Font {
        FontPtr face;
        FontPtr stroke;  // the same face outlined, for heavier weights
        int outline = 0;
    };
    // A rendered line, as pixels; the compositor's sprite and SDL's texture are made from them
    // when first drawn that way.
    struct Line {
        SurfacePtr pixels;
        TexturePtr texture;
        std::shared_ptr<const compose::Sprite> sprite;
        unsigned id = 0;
        uint64_t last_frame = 0;
    };
    SurfacePtr Render(const Font& font, unsigned colour, const std::string& text) const;

    SdlVideo& video_;
    bool open_ = false;
    std::vector<Font> fonts_;
    std::unordered_map<std::string, Line> cache_;
    uint64_t frame_ = 0;
    unsigned next_id_ = 0;
};
