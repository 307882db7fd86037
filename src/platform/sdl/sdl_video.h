// SPDX-License-Identifier: MIT
// The window, the renderer and every image: loaded textures, cells cut from them, and render
// targets. Blend and brightness live here too, since every kind of drawing honours them.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/compose/canvas.h"
#include "platform/sdl/sdl_compose.h"
#include "platform/sdl/sdl_image_loader.h"

class SdlVideo {
public:
    // False when no window or renderer can be had; every later call then does nothing.
    bool Open(const KitSettings& settings);
    void Close();
    // The end is near: pictures not decoded yet never will be, nor drawn (Close does it too).
    void StopDecoding();
    int PicturesDecoding() const { return pending_; }
    SDL_Window* Window() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    // fn draws onto the back buffer with SDL's own calls (a held frame), which the compositor
    // must know of.
    template <typename Fn>
    void DrawOnScreenBySdl(Fn fn) {
        if (!renderer_) return;
        const SdlDrawing sdl(compose_, kBackBuffer);
        fn(renderer_);
    }
    // The renderer in use and why it was chosen.
    const std::string& RendererDescription() const { return renderer_name_; }

    void SetDrawTarget(int image);
    void Clear();
    void Present();
    // After SDL_RENDER_TARGETS_RESET (device_lost false) or SDL_RENDER_DEVICE_RESET (true):
    // render targets come back blank, lost textures are read again from their assets.
    void RebuildTextures(bool device_lost);

    int LoadImage(const std::string& path);
    int LoadImageGrid(const std::string& path, int count, int columns, int rows, int cell_w,
                      int cell_h, int* handles);
    int MakeOffscreenImage(int width, int height, bool alpha);
    // The image's picture goes ahead of the others still waiting for the decoders.
    void DecodeSoon(int image);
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
    struct Texture {
        SDL_Texture* texture = nullptr;
        std::string path;  // where a lost texture is read again; empty for render targets
        int w = 0, h = 0;
        bool target = false;
        bool alpha = false;
        // Decoded but not yet a texture: a picture the compositor draws becomes one only when
        // SDL first needs it (most never do).
        SDL_Surface* pixels = nullptr;
        // A loaded picture's images are [first_image, first_image + images); job: its decode
        // in the loader, until the texture is made.
        int first_image = -1, images = 0;
        int job = -1;
    };
    struct Image {
        int texture = -1;
        SDL_Rect src{};
    };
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

    SDL_Texture* CreateTarget(int w, int h, bool alpha);
    // The texture of a lost texture's picture, read and decoded again.
    SDL_Texture* ReloadTexture(const std::string& path);
    int AddTexture(Texture t);
    int AddImage(int texture, const SDL_Rect& src);
    // Hands out the handles of `count` cells (cell_w 0: the whole picture) and queues the
    // picture's decode; 0, or -1 when it cannot be read.
    int LoadPicture(const std::string& path, int count, int columns, int rows, int cell_w,
                    int cell_h, int* handles);
    // The texture's picture decoded, if it was still waiting; once.
    void Finish(int texture);
    // Its SDL texture, made now if the picture waited as pixels.
    SDL_Texture* SdlTexture(Texture& t);
    // Those the worker has done, without waiting.
    void FinishDecoded();
    const Image* Find(int image) const;
    // Find, with the picture's pixels in place.
    const Image* Ready(int image);
    bool IsCurrentTarget(const Image& image) const;
    // Sets the texture's blend mode and modulation for one copy.
    SDL_Texture* Prepare(const Image& image, bool transparent);
    void Modulate(SDL_Texture* t, bool see_through);
    bool Faded() const { return blend_alpha_ && opacity_ < 255; }
    const Stretched* StretchedImage(int image, int w, int h);
    void SetShapeColour(unsigned colour);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<Texture> textures_;
    std::vector<Image> images_;
    std::vector<Stretched> stretched_;
    SdlCompositor compose_;
    PictureLoader loader_;
    int pending_ = 0;  // textures whose picture is still with the loader
    unsigned stretch_uses_ = 0;
    bool software_ = false;
    std::string renderer_name_;
    int target_ = kBackBuffer;
    bool blend_alpha_ = false;
    int opacity_ = 255;
    int bright_[3] = {255, 255, 255};
};
