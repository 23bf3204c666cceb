// The game's generated pictures: icons for the buttons, the bomb and its blast, the gem, the
// board's backdrop, the walls and panels. All are drawn in code from distance fields, so every edge
// is anti-aliased at the size the picture is made; they are white (or light) where the scene's
// tint should show, and in their own colours where they are meant to keep them (bomb, gem).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"

namespace pictures {

// A square or oblong canvas that shapes are painted onto, one over another.
class Painter {
public:
    Painter(int width, int height, std::string name);

    // Paints `color` wherever the signed distance `sdf(x, y)` (in canvas units: the canvas is 1 wide,
    // y down) is below zero, with a one-pixel soft edge.
    template <class Sdf>
    void Paint(Sdf&& sdf, Color color) {
        const float unit = static_cast<float>(width_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const float d = sdf((static_cast<float>(x) + 0.5f) / unit, (static_cast<float>(y) + 0.5f) / unit) * unit;
                const float cover = d <= -0.5f ? 1.0f : d >= 0.5f ? 0.0f : 0.5f - d;
                if (cover > 0.0f) Blend(x, y, color, cover);
            }
    }
    // The canvas's height in canvas units (its width is 1).
    float Aspect() const { return static_cast<float>(height_) / static_cast<float>(width_); }
    PictureRef Finish();

private:
    void Blend(int x, int y, Color c, float cover);
    int width_;
    int height_;
    std::string name_;
    std::vector<float> rgba_;
};

// Signed distances, canvas units.
float Circle(float x, float y, float cx, float cy, float r);
float Box(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy);
// A ring of radius r and half width w between two angles in degrees (0 = right, counter-clockwise
// as seen on screen), with round ends.
float Arc(float x, float y, float cx, float cy, float r, float w, float fromDeg, float toDeg);
inline float Union(float a, float b) { return a < b ? a : b; }
inline float Cut(float a, float b) { return a > -b ? a : -b; }

// The icon set, made once per run: the pictures never change, so every scene load shares them.
struct Icons {
    PictureRef sound, soundOff, vibration, vibrationOff, settings, help, home, restart, gem, bomb, play, close,
        video, star, check;
    PictureRef bombSprite;      // the falling bomb, full colour
    PictureRef explosion;       // the blast: a burst of warm rays, full colour
    PictureRef glow;            // a round soft light, for flashes
    PictureRef ceilingWarning;  // a striped red band along the top of the board
    // Quarter discs for rounded plates built from plain rectangles (cheap to draw at any size):
    // top-left, top-right, bottom-left, bottom-right as seen on screen.
    PictureRef corner[4];
};
const Icons& GameIcons();

}  // namespace pictures
