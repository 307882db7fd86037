// SPDX-License-Identifier: MIT
// The kit's own compositor on the software renderer: pictures drawn onto the back buffer or an
// opaque off-screen image are composed on the CPU (src/platform/compose) into one canvas per
// target, which reaches SDL once a frame through a streaming texture. What the compositor does
// not draw (triangles, blended shapes, mirrored stretches) SDL draws: the canvas is handed
// to SDL first, and read back if a composed draw follows.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/compose/canvas.h"
#include "platform/compose/sprite.h"
#include "platform/compose/tiles.h"
#include "platform/sdl/sdl_owned.h"

// On by default; tests switch it off (before KitInit) to see SDL's own drawing.
void SetSdlCompositor(bool on);
bool SdlCompositorWanted();

class SdlCompositor {
public:
    void Open(SDL_Renderer* renderer, int width, int height);
    void Close();
    bool Active() const { return renderer_ != nullptr; }

    void AddSprite(int image, compose::Sprite sprite);
    // An off-screen image without alpha, composed like the back buffer; t is its SDL target.
    void AddTarget(int image, SDL_Texture* t, int w, int h);
    // target: kBackBuffer or an image.
    bool Composes(int target) const;
    bool CanDraw(int image) const;
    bool HasSprite(int image) const {
        return image >= 0 && static_cast<size_t>(image) < sprites_.size() && sprites_[image];
    }
    bool HasAlpha(int image) const;
    // The pixels of a target it composes.
    compose::Rect Whole(int target) const { return Find(target)->canvas.Whole(); }

    void Clear(int target);
    void DrawImage(int target, int image, int x, int y, const compose::Paint& paint);
    void DrawSprite(int target, const compose::Sprite& s, int x, int y, const compose::Paint& p);
    // A sprite its owner shares (a line of text); id changes whenever its pixels do.
    void DrawShared(int target, std::shared_ptr<const compose::Sprite> s, unsigned id, int x, int y,
                    const compose::Paint& p);
    void Fill(int target, const std::vector<SDL_Rect>& rects, uint32_t rgb);

    // SDL is about to draw onto target (the canvas goes to SDL first) / has drawn onto it.
    void BeforeSdlDraw(int target);
    void AfterSdlDraw(int target);
    // SDL is about to read image as a source.
    void BeforeSdlRead(int image) { BeforeSdlDraw(image); }
    void BeforePresent() { BeforeSdlDraw(kBack); }

private:
    static constexpr int kBack = -2;
    // A draw onto the back buffer, as queued after a clear: of an image, or of a shared sprite
    // (image -1, source_version its id).
    struct Op {
        int image, x, y, w, h;
        compose::Paint paint;
        unsigned source_version;
        std::shared_ptr<const compose::Sprite> sprite;
    };
    // Part of the back buffer that SDL was given straight from another canvas (rect, which is
    // that canvas's pixels moved by (dx, dy)) at the canvas's version.
    struct Forward {
        compose::Rect rect;
        int image = -1, dx = 0, dy = 0;
        unsigned version = 0;
        bool Set() const { return image >= 0; }
    };
    // An opaque draw that covered a whole off-screen canvas (the play field's ground).
    struct Cover {
        int image = -1, x = 0, y = 0;
        compose::Paint paint;
        unsigned source_version = 0, sprites = 0;
        bool operator==(const Cover&) const = default;
    };
    // Where the back buffer's pixels land in the window.
    struct Screen {
        int w = 0, h = 0;
        SDL_Rect view{};
        float sx = 1, sy = 1;
        bool operator==(const Screen& o) const {
            return w == o.w && h == o.h && SDL_RectEquals(&view, &o.view) && sx == o.sx &&
                   sy == o.sy;
        }
    };
    // What the back buffer and an off-screen target share: the canvas and SDL's side of it.
    struct Surface {
        compose::Canvas canvas;
        bool canvas_newer = false;  // the canvas has pixels SDL's side lacks
        bool sdl_newer = false;     // and the other way round
        compose::Rect dirty;        // where the canvas changed since it went to SDL
        unsigned version = 0;       // counts changes, for the draws that read it
    };
    // The back buffer, which reaches SDL through a streaming texture of its own.
    struct BackBuffer : Surface {
        TexturePtr stream;
        // The frame's draws since the clear wait in ops; when they are those the canvas
        // already shows (the title, the result, the rules), nothing is redrawn.
        bool pending = false;
        bool shown_valid = false;
        std::vector<Op> ops, shown;
        // The frame is mostly the play field copied in: the field goes to SDL straight from
        // its own canvas (forward, for the upload that follows), and the back canvas lacks
        // those pixels until a draw needs them (stale).
        Forward forward, stale;
        // And what the streaming texture holds from the last such upload.
        Forward given;
        // The software renderer's back buffer is the window's surface, which SDL keeps from
        // frame to frame: while SDL drew nothing on it and the window stayed as it was, it
        // holds the streaming texture but for what was uploaded since (unshown).
        bool screen_kept = false;
        Screen screen;
        compose::Rect unshown;
    };
    // An opaque off-screen image, drawn on by SDL through its render target (which the image
    // store owns). Its last cover and the tiles drawn on since, so that the same cover next
    // frame lays only those again; and the tiles changed since version mark, so that the back
    // buffer's texture is given only those when it holds that version.
    struct Target : Surface {
        SDL_Texture* texture = nullptr;
        Cover cover;
        compose::Tiles since_cover, since_mark;
        unsigned mark = 0;
    };
    // kBack or an image; null when it is not composed.
    Surface* Find(int target);
    const Surface* Find(int target) const;
    Target* FindTarget(int image);
    // The canvas up to date for a draw that changes it in touched (a see-through sprite drawn
    // at its corner: only around its ink), which is marked changed.
    compose::Canvas& Canvas(int target, const compose::Rect& touched,
                            const compose::Sprite* ink = nullptr);
    // The canvas's changes given to SDL's side.
    void Push(int target);
    void PushBack();
    static void PushTarget(Target& t);
    // SDL's side read into the canvas.
    void ReadBack(int target);
    // The back buffer's streaming texture copied to SDL's back buffer, as little as it may.
    void Show();
    // The back buffer's queued draws done (or found done already); may_forward: an upload
    // follows at once, which may take the damage straight from the canvas that covers it.
    void Resolve(bool may_forward = false);
    // Whether op changes any pixel in r.
    bool PutsPixelsIn(const Op& op, const compose::Rect& r) const;
    bool CanForward(size_t first, const compose::Rect& damage) const;
    // The back canvas given the pixels SDL was given straight.
    void Unstale();
    // The back buffer's queue must not outlive a change of what it reads.
    void BeforeSourceChange(int image);
    // Everything in t counts as changed (SDL drew on it, or it was read back).
    static void TouchAll(Target& t);
    // The forwarded canvas given to SDL: only its changed tiles when SDL holds the version
    // they changed from.
    void UploadForward(const Forward& f);
    void DrawNow(compose::Canvas& c, int image, int x, int y, const compose::Paint& paint,
                 const compose::Rect& clip);
    // Where op puts the picture.
    static compose::Rect Placed(const Op& op) { return {op.x, op.y, op.x + op.w, op.y + op.h}; }
    // The part of the back buffer its queued draws change.
    compose::Rect Damage() const;

    SDL_Renderer* renderer_ = nullptr;
    BackBuffer back_;
    std::map<int, Target> targets_;
    std::vector<std::unique_ptr<compose::Sprite>> sprites_;  // by image handle; may be null
    unsigned sprites_changed_ = 0;                           // sprites added or replaced
};
