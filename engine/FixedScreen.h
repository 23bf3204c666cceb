// A screen of a fixed size in pixels: the window's drawable size at creation, or the headless
// screen (1080 x 1920 unless told otherwise).
#pragma once

#include "platform/Scene.h"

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
