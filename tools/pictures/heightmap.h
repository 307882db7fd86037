// SPDX-License-Identifier: MIT
// Grids of floats (masks, depths, heights) and the lighting that turns a height map into a
// picture: footprints are dents in the snow, lit from the upper left.
#pragma once

#include <vector>

#include "canvas.h"

namespace pictures {

class Field {
public:
    Field(int width, int height, float value = 0)
        : w_(width), h_(height), v_(width * height, value) {}
    int Width() const { return w_; }
    int Height() const { return h_; }
    float& At(int x, int y) { return v_[y * w_ + x]; }
    float At(int x, int y) const { return v_[y * w_ + x]; }
    // Reads past the edge return the nearest edge value.
    float Clamped(int x, int y) const;

    static Field Alpha(const Surface& s);  // the alpha channel, 0..1

private:
    int w_;
    int h_;
    std::vector<float> v_;
};

// Three box blurs of radius r: close to a Gaussian of sigma ~ r.
Field Blur(const Field& f, int r);
// The largest value within a disc of radius r.
Field Dilate(const Field& f, int r);
// Quarter turns counter-clockwise, so a print drawn walking up walks left after one.
Field Rotate(const Field& f, int quarter_turns);
// a + k b, element by element.
Field Add(const Field& a, const Field& b, float k);

// Light from the upper left and somewhat above, normalised.
struct Light {
    double x = -0.6, y = -0.6, z = 0.5;
};
// N.L at (x, y) for a height map whose unit is `relief` pixels; 0..1, flat ground gives Flat().
double Shade(const Field& height, int x, int y, double relief, Light light = {});
double Flat(Light light = {});

// Dents and ridges on snow, as a transparent overlay that darkens toward blue-grey in the
// shade and brightens toward white in the light. `relief`: depth of one height unit in pixels.
Image LightSnowRelief(const Field& height, double relief);

// Averages factor x factor blocks (premultiplied, so edges do not darken).
Image Downsample(const Image& img, int factor);

// Draws `top` over `bottom` (straight alpha) at an offset.
void Over(Image& bottom, const Image& top, int dx = 0, int dy = 0);

}  // namespace pictures

namespace pictures {
// Blurs every channel (premultiplied, so transparent pixels carry no colour in).
Image BlurImage(const Image& img, int r);
// Smooth 0..1 step between edge0 and edge1.
double SmoothStep(double edge0, double edge1, double x);
}  // namespace pictures
