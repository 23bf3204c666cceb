// One sand grain's own data: its cell while it falls or previews, and its colour number.
#pragma once

#include "engine/SceneObject.h"

class Pixel : public ComponentOf<Pixel> {
public:
    int row = 0;  // the grain's row while it falls or previews; not kept up once it is in the grid
    int col = 0;

    // Gives the grain its colour number and draws it in `color`, one grain in ten 20 % darker and
    // one in ten 10 % darker, so that a heap of one colour still shows its grains.
    void SetPixelColor(int colorNum, Color color) { SetPixelColor(colorNum, color, color); }
    // The same, with the grain's colour-blind look: `colorBlindColor` in the grain's same shade,
    // marked with its colour number's pattern (none for a number outside the palette).
    void SetPixelColor(int colorNum, Color color, Color colorBlindColor);
    int GetPixelColorNum() const { return colorNum; }

private:
    int colorNum = 0;
};
