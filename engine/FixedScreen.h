// A screen of a fixed size in pixels: the window's drawable size at creation, or the headless
// screen (1080 x 1920 unless told otherwise).
#pragma once

#include "engine/SceneObject.h"

class FixedScreen final : public Screen {
public:
    FixedScreen(int width = 1080, int height = 1920) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }

private:
    int width_;
    int height_;
};

// The game's frame on an output of width × height pixels. The scene is laid out for a tall 9:16
// phone screen, and for 3:4 tablets (the tablet layout); on any other shape the game shows the
// largest 9:16 frame that fits, centred, with only the letterbox around it, the same in the window,
// the browser and headless. So an output that is 9:16 (to the pixel) or 3:4 is its own frame.
struct FrameSize {
    int width = 0;
    int height = 0;
};
inline FrameSize GameFrameFor(int width, int height) {
    if (width <= 0 || height <= 0) return {width, height};
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    const double tall = 9.0 / 16.0;
    if (ratio > 0.65 && ratio < 0.85) return {width, height};  // the tablet layout's own test
    const int fitWidth = static_cast<int>(static_cast<double>(height) * tall + 0.5);
    if (fitWidth == width) return {width, height};
    if (ratio > tall) return {fitWidth, height};
    return {width, static_cast<int>(static_cast<double>(width) / tall + 0.5)};
}
