// SPDX-License-Identifier: MIT
// Every image the kit hands out, under handles numbered in the order of the loads: pictures
// (read and checked at load, decoded by the picture loader, made SDL textures between frames or
// when SDL first needs them), the cells of a picture grid, and off-screen targets.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_compose.h"
#include "platform/sdl/sdl_image_loader.h"
#include "platform/sdl/sdl_owned.h"

class SdlImages {
public:
    struct Image {
        int texture = -1;
        SDL_Rect src{};  // its part of the texture
    };

    // Textures are made with renderer; pictures and opaque targets the compositor draws are
    // handed to it (compose may be inactive).
    void Open(SDL_Renderer* renderer, SdlCompositor* compose);
    // Every image freed; handles start again from 0.
    void Close();
    // The end is near: pictures not decoded yet never will be (Close does it too).
    void StopDecoding();
    int PicturesDecoding() const { return pending_; }
    // The first frame is out: the other pictures decode while the title shows.
    void StartDecoding() { loader_.Start(); }
    // Those the workers have done, without waiting, a few milliseconds' worth a frame.
    void FinishDecoded();
    // After SDL_RENDER_TARGETS_RESET (device_lost false) or SDL_RENDER_DEVICE_RESET (true):
    // render targets come back blank, lost textures are read again from their assets.
    void RebuildTextures(bool device_lost);

    // -1 when the picture cannot be read or the grid does not fit in it.
    int LoadImage(const std::string& path);
    int LoadImageGrid(const std::string& path, int count, int columns, int rows, int cell_w,
                      int cell_h, int* handles);
    int MakeOffscreenImage(int width, int height, bool alpha);
    // The image's picture goes ahead of the others still waiting for the decoders.
    void DecodeSoon(int image);

    const Image* Find(int image) const;
    // Find, with the picture's pixels in place: a picture still decoding is waited for (or
    // decoded here).
    const Image* Ready(int image);
    // Its SDL texture, made now if the picture waited as pixels; null when it has none.
    SDL_Texture* SdlTexture(const Image& image);
    // The texture SDL draws onto when the image is an off-screen target, else null.
    SDL_Texture* Target(const Image& image) const;
    bool HasAlpha(const Image& image) const { return textures_[image.texture].alpha; }

private:
    struct Texture {
        TexturePtr texture;
        std::string path;  // where a lost texture is read again; empty for render targets
        int w = 0, h = 0;
        bool target = false;
        bool alpha = false;
        // Decoded but not yet a texture: a picture the compositor draws becomes one only when
        // SDL first needs it (most never do).
        SurfacePtr pixels;
        // A loaded picture's images are [first_image, first_image + images); job: its decode
        // in the loader, until the texture is made.
        int first_image = -1, images = 0;
        int job = -1;
    };

    TexturePtr CreateTarget(int w, int h, bool alpha);
    // The texture of a lost texture's picture, read and decoded again.
    TexturePtr ReloadTexture(const std::string& path);
    int AddImage(int texture, const SDL_Rect& src);
    // Hands out the handles of `count` cells (cell_w 0: the whole picture) and queues the
    // picture's decode; 0, or -1 when it cannot be read.
    int LoadPicture(const std::string& path, int count, int columns, int rows, int cell_w,
                    int cell_h, int* handles);
    // The texture's picture decoded, if it was still waiting; once.
    void Finish(int texture);

    SDL_Renderer* renderer_ = nullptr;
    SdlCompositor* compose_ = nullptr;
    std::vector<Texture> textures_;
    std::vector<Image> images_;
    PictureLoader loader_;
    int pending_ = 0;  // textures whose picture is still with the loader
};
