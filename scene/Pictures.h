// The game's generated pictures: icons for the buttons, the bomb and its blast, the gem, the
// board's backdrop, the walls and panels. All are drawn in code from distance fields, so every edge
// is anti-aliased at the size the picture is made; they are white (or light) where the scene's
// tint should show, and in their own colours where they are meant to keep them (bomb, gem).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

namespace pictures {

// A square or oblong canvas that shapes are painted onto, one over another.
class Painter {
public:
    Painter(int width, int height, std::string name);

    // Paints `color` wherever the signed distance `sdf(x, y)` (in canvas units: the canvas is 1 wide,
    // y down) is below zero, with a one-pixel soft edge. `steepness` bounds how fast the distance
    // changes (1 for a true distance; more for stretched fields such as stripes): it lets whole
    // tiles that lie clear of the edge be skipped or filled from one sample at their centre, with
    // the same result as sampling every pixel. A shape made of parts may also offer
    // `Cover(x, y, unit)` (a pixel's coverage, as the distance gives it) and
    // `AnyPartDeeper(x, y, unit, depth)` (some part reaches `depth` pixels inside), which stop
    // measuring as soon as the answer is known.
    template <class Sdf>
    void Paint(const Sdf& sdf, Color color, float steepness = 1.0f) {
        const float unit = static_cast<float>(width_);
        const auto distance = [&](float px, float py) { return sdf(px / unit, py / unit) * unit; };
        const auto coverAt = [&](float px, float py) {
            if constexpr (requires { sdf.Cover(px, py, unit); }) {
                return sdf.Cover(px / unit, py / unit, unit);
            } else {
                const float d = distance(px, py);
                return d <= -0.5f ? 1.0f : d >= 0.5f ? 0.0f : 0.5f - d;
            }
        };
        for (int ty = 0; ty < height_; ty += kTile)
            for (int tx = 0; tx < width_; tx += kTile) {
                const int x1 = std::min(tx + kTile, width_), y1 = std::min(ty + kTile, height_);
                // From the tile's centre to its farthest pixel centre, in pixels, with room for rounding.
                const float reach = steepness * std::hypot(0.5f * static_cast<float>(x1 - tx - 1), 0.5f * static_cast<float>(y1 - ty - 1)) + 0.05f;
                const float cx = 0.5f * static_cast<float>(tx + x1), cy = 0.5f * static_cast<float>(ty + y1);
                const float d = distance(cx, cy);
                if (d >= 0.5f + reach) continue;  // no pixel of the tile is touched
                bool inside = d <= -0.5f - reach;  // every pixel of the tile is fully covered
                if constexpr (requires { sdf.AnyPartDeeper(cx, cy, unit, reach); }) {
                    inside = inside || sdf.AnyPartDeeper(cx / unit, cy / unit, unit, 0.5f + reach);
                }
                for (int y = ty; y < y1; ++y)
                    for (int x = tx; x < x1; ++x) {
                        const float cover = inside ? 1.0f : coverAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                        if (cover > 0.0f) Blend(x, y, color, cover);
                    }
            }
    }
    // The canvas's height in canvas units (its width is 1).
    float Aspect() const { return static_cast<float>(height_) / static_cast<float>(width_); }
    PictureRef Finish();

private:
    static constexpr int kTile = 8;  // pixels on a side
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
// A triangle's edges, worked out once for the many points measured against it; the same
// distance as Triangle().
class TriangleShape {
public:
    TriangleShape() = default;
    TriangleShape(float ax, float ay, float bx, float by, float cx, float cy);
    float operator()(float x, float y) const;

private:
    float vx_[3]{}, vy_[3]{}, ex_[3]{}, ey_[3]{}, len2_[3]{};
};

// A five-pointed star around (cx, cy) of tip radius `outer` and inner radius `inner`, the union of
// ten triangles from its centre; `offset` grows it. Its corners are worked out once, and a point
// measures only the triangles that can come nearer than the nearest so far: each lies in a circle
// around its centroid, so a triangle whose circle is farther away cannot lower the minimum.
class Star {
public:
    Star(float cx, float cy, float outer, float inner, float offset = 0.0f);
    float operator()(float x, float y) const;
    // What Painter::Paint asks of a shape made of parts (see there).
    float Cover(float x, float y, float unit) const;
    bool AnyPartDeeper(float x, float y, float unit, float depth) const;

private:
    struct Part {
        TriangleShape shape;
        float mx = 0, my = 0, radius = 0;  // the circle around the triangle
    };
    // From a point to each triangle's circle (a lower bound of its distance), and the nearest.
    struct Reach {
        std::array<float, 10> part{};
        std::size_t nearest = 0;
    };
    // Far above the rounding of the distances, far below a pixel of any canvas.
    static constexpr float kSlack = 1e-4f;

    Part MakePart(float bx, float by, float cx, float cy) const;
    Reach Reaches(float x, float y) const;

    float cx_, cy_, offset_;
    std::array<Part, 10> parts_{};
};
inline float Union(float a, float b) { return a < b ? a : b; }
inline float Cut(float a, float b) { return a > -b ? a : -b; }

// The icon set, made once per run: the pictures never change, so every scene load shares them.
struct Icons {
    PictureRef sound, soundOff, vibration, vibrationOff, colorBlind, colorBlindOff, reduceMotion, reduceMotionOff, settings, help, home, restart, gem, bomb, play, close,
        video, star, check, tap, tapOff;
    PictureRef fullscreen, fullscreenOff;  // the window's full-screen switch (desktop only)
    PictureRef bombSprite;      // the falling bomb, full colour
    PictureRef explosion;       // the blast: a burst of warm rays, full colour
    PictureRef glow;            // a round soft light, for flashes
    PictureRef ceilingWarning;  // a striped red band along the top of the board
    PictureRef sandBlock;       // a white rounded block of sand, for a new colour to tint (and pattern)
    // Quarter discs for rounded plates built from plain rectangles (cheap to draw at any size):
    // top-left, top-right, bottom-left, bottom-right as seen on screen.
    PictureRef corner[4];
};
const Icons& GameIcons();
// Draws the whole set afresh (what GameIcons keeps after its first call).
Icons DrawIcons();

// The game's own icon, `size` pixels square, in full colour: a dark rounded tile with a settled
// layer of yellow sand and a blue shape falling onto it (the browser's icon.svg draws the same).
// The desktop window shows it, and the build makes the launcher's PNG icons from it.
PictureRef AppIcon(int size);

}  // namespace pictures
