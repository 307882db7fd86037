// SPDX-License-Identifier: MIT
// The window, the renderer and the drawing: every draw goes to the compositor where it composes
// the target, to SDL elsewhere. Blend and brightness live here too, since every kind of drawing
// honours them. The images themselves are kept by the image store (sdl_images.h).
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/compose/canvas.h"
#include "platform/sdl/sdl_compose.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_owned.h"

class SdlVideo {
public:
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo() { Close(); }

    // False when no window or renderer can be had; every later call then does nothing.
    bool Open(const KitSettings& settings);
    void Close();
    // The end is near: pictures not decoded yet never will be, nor drawn (Close does it too).
    void StopDecoding() { images_.StopDecoding(); }
    int PicturesDecoding() const { return images_.PicturesDecoding(); }
    SDL_Window* Window() const { return window_.get(); }
    SDL_Renderer* Renderer() const { return renderer_.get(); }
    // fn draws onto the back buffer with SDL's own calls (a held frame), which the compositor
    // must know of.
    template <typename Fn>
    void DrawOnScreenBySdl(Fn fn) {
        if (!renderer_) return;
        const SdlDrawing sdl(compose_, kBackBuffer);
        fn(renderer_.get());
    }
    // The renderer in use and why it was chosen.
    const std::string& RendererDescription() const { return renderer_name_; }

    void SetDrawTarget(int image);
    void Clear();
    void Present();
    // After SDL_RENDER_TARGETS_RESET (device_lost false) or SDL_RENDER_DEVICE_RESET (true).
    void RebuildTextures(bool device_lost);

    int LoadImage(const std::string& path) { return images_.LoadImage(path); }
    int LoadImageGrid(const std::string& path, int count, int columns, int rows, int cell_w,
                      int cell_h, int* handles) {
        return images_.LoadImageGrid(path, count, columns, rows, cell_w, cell_h, handles);
    }
    int MakeOffscreenImage(int width, int height, bool alpha) {
        return images_.MakeOffscreenImage(width, height, alpha);
    }
    void DecodeSoon(int image) { images_.DecodeSoon(image); }
    void DrawImage(int x, int y, int image, bool transparent);
    void DrawImageStretched(float x1, float y1, float x2, float y2, int image, bool transparent);
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour, bool filled);
    void DrawCircle(int x, int y, int radius, unsigned colour, bool filled, int thickness);
    void SetBlend(BlendMode mode, int opacity);
    void SetBrightness(int r, int g, int b);

    // The compositor's pixels of the current target reach SDL's side (tests read them there).
    void SyncPixels() { compose_.BeforeSdlRead(target_); }

    // Copies a texture with its own alpha under the current blend and brightness (text).
    void DrawTransparentTexture(SDL_Texture* texture, const SDL_Rect& dst);
    // Whether the compositor draws onto the current target; then text goes to it as a sprite
    // (id changes with the line's pixels).
    bool ComposesTarget() const { return renderer_ && compose_.Composes(target_); }
    void DrawComposedText(std::shared_ptr<const compose::Sprite> line, unsigned id, int x, int y);

private:
    using Image = SdlImages::Image;
    // In a page drawing on a 2D canvas, the frame goes to the canvas without SDL's present.
    bool PresentOnPage();
    // A picture stretched to w x h once, as SDL stretches it, for the compositor, which would
    // otherwise have SDL stretch it again on every draw.
    struct Stretched {
        int image, w, h;
        unsigned last_use;
        compose::Sprite sprite;
    };
    // SDL draws onto target, maybe reading image: the compositor's canvases are brought in step.
    struct SdlDrawing {
        SdlDrawing(SdlCompositor& c, int target, int image = -1) : c_(c), target_(target) {
            if (image >= 0) c_.BeforeSdlRead(image);
            c_.BeforeSdlDraw(target_);
        }
        ~SdlDrawing() { c_.AfterSdlDraw(target_); }
        SdlDrawing(const SdlDrawing&) = delete;
        SdlDrawing& operator=(const SdlDrawing&) = delete;
        SdlCompositor& c_;
        int target_;
    };
    compose::Paint PaintFor(bool see_through) const;

    bool IsCurrentTarget(const Image& image) const;
    // Sets the texture's blend mode and modulation for one copy.
    SDL_Texture* Prepare(const Image& image, bool transparent);
    void Modulate(SDL_Texture* t, bool see_through);
    bool Faded() const { return blend_alpha_ && opacity_ < 255; }
    const Stretched* StretchedImage(int image, int w, int h);
    void SetShapeColour(unsigned colour);

    // Declared in the order they must go: the images and the compositor before the renderer
    // their textures belong to, the renderer before its window.
    WindowPtr window_;
    RendererPtr renderer_;
    SdlCompositor compose_;
    SdlImages images_;
    std::vector<Stretched> stretched_;
    // Blended shapes drawn through the compositor: a scaled window's back buffer cannot be read
    // back, so a shape SDL drew there was lost under the compositor's next upload (the mute
    // notice's and the captions' dark boxes). Kept by what they are, so that a box drawn again
    // the next frame is the same draw to the compositor.
    struct Shape {
        std::shared_ptr<const compose::Sprite> sprite;
        unsigned id;
        int x, y;
    };
    std::unordered_map<std::string, Shape> shapes_;
    unsigned next_shape_id_ = 0;
    // Rows [x0, x1) of a shape, at y = top + index; false when it is not drawn that way.
    bool ComposeShape(const std::string& key, int top, const std::vector<std::pair<int, int>>& rows,
                      unsigned colour);
    unsigned stretch_uses_ = 0;
    bool software_ = false;
    std::string renderer_name_;
    int target_ = kBackBuffer;
    bool blend_alpha_ = false;
    int opacity_ = 255;
    int bright_[3] = {255, 255, 255};
};
