// Layout units to screen pixels: the one conversion that the renderer draws with and the button
// hit test aims with, so that a tap lands on the button the player sees.
//
// A canvas's reference size is fitted whole into the screen (the smaller of the two ratios), its
// origin at the screen's centre, layout y up and screen y down.
#pragma once

#include <algorithm>

#include "platform/Types.h"

struct CanvasFit {
    float pixelsPerUnit = 1.0f;  // screen pixels per layout unit
    float centreX = 0.0f;        // screen pixels of the canvas origin
    float centreY = 0.0f;

    // For a game screen of width × height pixels, drawn at `scale` with its top-left corner at
    // (originX, originY) of the output (a letterboxed window); the defaults are the game screen itself.
    static CanvasFit Of(Vector2 referenceSize, float width, float height, float originX = 0.0f, float originY = 0.0f,
                        float scale = 1.0f) {
        CanvasFit f;
        f.pixelsPerUnit = std::min(width / std::max(1.0f, referenceSize.x), height / std::max(1.0f, referenceSize.y)) * scale;
        f.centreX = originX + 0.5f * width * scale;
        f.centreY = originY + 0.5f * height * scale;
        return f;
    }

    // A point in layout units to output pixels.
    Vector2 ToScreen(Vector2 layout) const { return {centreX + layout.x * pixelsPerUnit, centreY - layout.y * pixelsPerUnit}; }
    // Half the width and height in pixels of a box of `size` layout units drawn at `scale`.
    Vector2 HalfExtent(Vector2 size, Vector2 scale) const {
        return {0.5f * size.x * scale.x * pixelsPerUnit, 0.5f * size.y * scale.y * pixelsPerUnit};
    }
};

// The order UI items are drawn in, canvas by canvas: the open overlay an item lies in first (0 for
// none; engine/Overlays.h), so that the screen on top of the stack is drawn over every other, then
// its canvas's sort order. Draw orders then order the items of one key.
inline int UiSortKey(int overlayLayer, int canvasSortOrder) {
    constexpr int kLayerStride = 1 << 16;
    return overlayLayer * kLayerStride + canvasSortOrder;
}
