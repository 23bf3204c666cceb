// Where a rounded panel lands in whole pixels: the one rule that the window, the offscreen picture
// and the browser all paint panels, pills and circles by, so that each looks the same everywhere.
//
// The edges go to the nearest pixel line. The corners are quarters of one disc whose diameter is a
// whole number of pixels: the asked radius rounded up, never wider than the panel. A panel whose
// radius is half its height (or width) is so a true pill at every size: at an odd height the disc
// has an odd diameter, its centre on the middle row's centre, and its top and bottom halves meet
// there with no straight run between them.
#pragma once

#include <algorithm>
#include <cmath>

struct PanelPixels {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    int diameter = 0;                    // of the corners' disc; 0 for square corners

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    // The disc splits into a leading part (left, top) of `Lead` pixels, which takes its middle row
    // and column when the diameter is odd, and a trailing part of `Trail` pixels.
    int Lead() const { return (diameter + 1) / 2; }
    int Trail() const { return diameter / 2; }

    // A panel from x0 to x1 and y0 to y1 in output pixels, with corners of `radius` pixels.
    static PanelPixels Of(float x0, float y0, float x1, float y1, float radius) {
        PanelPixels p{Nearest(x0), Nearest(y0), Nearest(x1), Nearest(y1), 0};
        if (p.Empty()) return p;
        const float r = std::min({radius, 0.5f * (x1 - x0), 0.5f * (y1 - y0)});
        if (r >= 0.75f) p.diameter = std::min({2 * static_cast<int>(std::ceil(r)), p.x1 - p.x0, p.y1 - p.y0});
        return p;
    }
    // Nearest whole pixel, halves up: the formula the window paints every other edge with
    // (RoundPx), so a panel meets what lies beside it without a seam.
    static int Nearest(float v) { return static_cast<int>(v + 1048576.5f) - 1048576; }
};
