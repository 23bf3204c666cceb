// The holder pictures, drawn from the shape masks, and the projection marker's picture.
#pragma once

#include <array>

#include "engine/SceneObject.h"

namespace holderpictures {

// Pixels per mask cell, and the side of every holder picture in mask cells: one square canvas for
// all eight shapes keeps them at one scale inside a square holder, the bar as wide as it really is.
inline constexpr int kPixelsPerCell = 4;
inline constexpr int kCanvasCells = 34;

// One picture per shape number (0 I, 1 O, 2 T, 3 Z, 4 Zflip, 5 Tflip, 6 L, 7 Lflip): the mask's
// 1-cells in white (the holder's colour tints them), centred on a transparent square canvas, mask
// row 0 at the bottom as on the board.
std::array<PictureRef, 8> ShapePictures();

// A soft vertical band, brighter at its edges, for the marker that shows the landing columns; it
// is tinted with the dragged shape's full colour, so its own alpha keeps the board readable.
PictureRef ProjectionPicture();

}  // namespace holderpictures
