/*
 * Draws the game's icons, effect pictures and app icon in code, without image files. Shapes are
 * functions that take a point and return its signed distance to an outline, negative inside, with
 * x and y in fractions of the picture's width and y growing downwards. DrawIcons and AppIcon
 * combine such shapes with Union, Cut and max, and Make runs each drawing on a fresh Painter. The
 * Painter blends the layers in call order into a float buffer, then Finish packs that buffer into
 * a Picture. GameIcons draws the set once and hands out the same one afterwards.
 */
#include "scene/Pictures.h"

#include <algorithm>
#include <array>
#include <functional>

namespace pictures {

namespace {
constexpr float kPi = 3.14159265f;
// White leaves the colour to the tint given where the icon is placed, as the HUD does with kPaper
// and kGold.
const Color kW{1, 1, 1, 1};
float Len(float x, float y) { return std::sqrt(x * x + y * y); }
}  // namespace

// The buffer holds four floats a pixel: red, green, blue and alpha, with the colour not multiplied
// by alpha.
Painter::Painter(int width, int height, std::string name)
    : width_(width), height_(height), name_(std::move(name)),
      rgba_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0f) {
    // Transparent pixels carry white, so a filtered edge never darkens toward black.
    for (std::size_t i = 0; i < rgba_.size(); i += 4) rgba_[i] = rgba_[i + 1] = rgba_[i + 2] = 1.0f;
}

// Lays colour c over one pixel, with cover as the share of the pixel that the shape fills. The
// pixel must lie inside the picture, as the index is not checked. Half-covering white over opaque
// black gives a = 0.5 and outA = 1, so each channel becomes 0.5; over an empty pixel it gives full
// white at alpha 0.5.
void Painter::Blend(int x, int y, Color c, float cover) {
    float* p = &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    const float a = c.a * cover;
    const float outA = a + p[3] * (1.0f - a);
    // Nothing to show here: the pixel keeps its white, and the division below never meets a zero.
    if (outA <= 0.0f) return;
    for (int k = 0; k < 3; ++k) {
        const float src = k == 0 ? c.r : k == 1 ? c.g : c.b;
        // Dividing by outA turns the weighted sum back into a plain colour, so a faint layer on an
        // empty pixel keeps its full hue.
        p[k] = (src * a + p[k] * p[3] * (1.0f - a)) / outA;
    }
    // Stored last, because the loop above still needs the old alpha for every channel.
    p[3] = outA;
}

// Packs the floats into 8 bits a channel, clamped first so that no value spills into its
// neighbour. A channel of 0.5 gives 127.5 and is stored as 128. cellPixels is not set here; a
// picture made of grains sets it afterwards.
PictureRef Painter::Finish() {
    auto pic = std::make_shared<Picture>();
    pic->name = name_;
    pic->width = width_;
    pic->height = height_;
    pic->pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    // Rounds half up, as lround does for these non-negative values; the sum is exact in double.
    const auto ch = [](float v) { return static_cast<std::uint32_t>(static_cast<double>(std::clamp(v, 0.0f, 1.0f) * 255.0f) + 0.5); };
    for (std::size_t i = 0; i < pic->pixels.size(); ++i) {
        const float* p = &rgba_[i * 4];
        // Alpha goes in the top byte and red in the lowest, so opaque red is 0xFF0000FF.
        pic->pixels[i] = (ch(p[3]) << 24) | (ch(p[2]) << 16) | (ch(p[1]) << 8) | ch(p[0]);
    }
    return pic;
}

float Circle(float x, float y, float cx, float cy, float r) { return Len(x - cx, y - cy) - r; }

// A rounded rectangle whose half sizes include the corner radius, so the radius must not exceed
// either of them. The distance is taken to a core shrunk by the radius, then the radius is taken
// off again: outside, the length of the positive parts counts, inside, the nearer side. For half
// sizes 0.34 and 0.25 with radius 0.07, the centre gives -0.18 - 0.07 = -0.25, the way to the
// nearest side.
float Box(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x - cx) - (halfW - radius);
    const float qy = std::fabs(y - cy) - (halfH - radius);
    return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // h is how far along the segment the nearest point lies. Clamping it to 0..1 gives the stroke
    // round ends, and the tiny floor under the division turns a segment of no length into a disc.
    const float h = std::clamp((px * dx + py * dy) / std::max(1e-9f, dx * dx + dy * dy), 0.0f, 1.0f);
    return Len(px - dx * h, py - dy * h) - halfWidth;
}


// Works out the edges once, so that sampling many pixels does not repeat it. j trails i by one
// corner, so edge i runs from corner i to the one before it, and operator() must walk them in the
// same way. The three corners must differ, since operator() divides by each edge's squared length.
TriangleShape::TriangleShape(float ax, float ay, float bx, float by, float cx, float cy) : vx_{ax, bx, cx}, vy_{ay, by, cy} {
    for (int i = 0, j = 2; i < 3; j = i, ++i) {
        ex_[i] = vx_[j] - vx_[i];
        ey_[i] = vy_[j] - vy_[i];
        len2_[i] = ex_[i] * ex_[i] + ey_[i] * ey_[i];
    }
}

// Finds the nearest point on each edge and keeps the smallest squared distance. The sign comes
// from counting the edges crossed on the way towards larger x: an odd count means inside. The
// corners may therefore be given in either turning direction.
float TriangleShape::operator()(float x, float y) const {
    float d2 = 1e18f;
    float s = 1.0f;
    for (int i = 0, j = 2; i < 3; j = i, ++i) {
        const float ex = ex_[i], ey = ey_[i];
        const float wx = x - vx_[i], wy = y - vy_[i];
        const float h = std::clamp((wx * ex + wy * ey) / len2_[i], 0.0f, 1.0f);
        const float qx = wx - ex * h, qy = wy - ey * h;
        d2 = std::min(d2, qx * qx + qy * qy);
        // One end is compared with >= and the other with <, so a ray through a corner shared by
        // two edges is not counted twice on its way past, and a level edge is never counted.
        const bool c1 = y >= vy_[i], c2 = y < vy_[j], c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    // The nearest edge is found on squared lengths and rooted once: the root keeps their order exactly.
    return s * std::sqrt(d2);
}

// Sets the edges up anew on every call; a shape that keeps its triangles, as Star does, avoids
// that.
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    return TriangleShape(ax, ay, bx, by, cx, cy)(x, y);
}

// Builds the star as a fan of ten triangles around its centre, two for each tip. The first tip is
// at -90 degrees, which is up because y grows downwards, and its neighbouring inner corners are at
// -54 and -126 degrees. The offset is not built into the triangles: it is taken off the distance
// later, which swells the outline and rounds the tips.
Star::Star(float cx, float cy, float outer, float inner, float offset) : cx_(cx), cy_(cy), offset_(offset) {
    for (int i = 0; i < 5; ++i) {
        const float t0 = -kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
        const float t1 = t0 + kPi / 5, tm = t0 - kPi / 5;
        const float tip[2] = {cx + outer * std::cos(t0), cy + outer * std::sin(t0)};
        const float next[2] = {cx + inner * std::cos(t1), cy + inner * std::sin(t1)};
        const float prev[2] = {cx + inner * std::cos(tm), cy + inner * std::sin(tm)};
        parts_[2 * i] = MakePart(tip[0], tip[1], next[0], next[1]);
        parts_[2 * i + 1] = MakePart(prev[0], prev[1], tip[0], tip[1]);
    }
}

// Stores a triangle with a circle around it: centred on the mean of its corners and reaching the
// farthest one. As the circle holds the whole triangle, the distance to the circle is never
// greater than the distance to the triangle, and the skipping below rests on that.
Star::Part Star::MakePart(float bx, float by, float cx, float cy) const {
    const float mx = (cx_ + bx + cx) / 3.0f, my = (cy_ + by + cy) / 3.0f;
    return {TriangleShape(cx_, cy_, bx, by, cx, cy), mx, my, std::max({Len(cx_ - mx, cy_ - my), Len(bx - mx, by - my), Len(cx - mx, cy - my)})};
}

// Gives a lower bound on the distance to every triangle and notes the smallest. That triangle is
// only the best first guess: another one may turn out nearer once measured exactly.
Star::Reach Star::Reaches(float x, float y) const {
    Reach r;
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        r.part[k] = Len(x - parts_[k].mx, y - parts_[k].my) - parts_[k].radius;
        if (r.part[k] < r.part[r.nearest]) r.nearest = k;
    }
    return r;
}

// Measures the most promising triangle exactly, then only those whose lower bound could still beat
// it. kSlack is taken off the bound to leave room for rounding in the comparison.
float Star::operator()(float x, float y) const {
    const Reach reach = Reaches(x, y);
    float d = parts_[reach.nearest].shape(x, y);
    for (std::size_t k = 0; k < parts_.size(); ++k)
        if (k != reach.nearest && reach.part[k] - kSlack < d) d = std::min(d, parts_[k].shape(x, y));
    // The offset comes off after the search, so all the comparisons above use unshifted distances.
    return d - offset_;
}

// The share of a pixel the star covers, with unit turning distances into pixels. The edge is a
// ramp one pixel wide: 0.2 pixels outside gives 0.3, and half a pixel or more either way gives 0
// or 1. The early returns give the same answer as a full search, only sooner.
float Star::Cover(float x, float y, float unit) const {
    const Reach reach = Reaches(x, y);
    // If even the smallest lower bound is half a pixel away, no triangle can touch this pixel.
    if ((reach.part[reach.nearest] - kSlack - offset_) * unit >= 0.5f) return 0.0f;
    float d = parts_[reach.nearest].shape(x, y);
    // Further triangles can only lower d, so a pixel that is already full stays full.
    if ((d - offset_) * unit <= -0.5f) return 1.0f;
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        if (k == reach.nearest || reach.part[k] - kSlack >= d) continue;
        d = std::min(d, parts_[k].shape(x, y));
        if ((d - offset_) * unit <= -0.5f) return 1.0f;
    }
    const float e = (d - offset_) * unit;
    return e <= -0.5f ? 1.0f : e >= 0.5f ? 0.0f : 0.5f - e;
}

// True when a single triangle, grown by the offset, holds the point at least depth pixels inside
// its edges. False does not prove the point shallow: on a line shared by two triangles it may be
// deep in the star but in neither of them.
bool Star::AnyPartDeeper(float x, float y, float unit, float depth) const {
    for (const Part& p : parts_)
        if ((p.shape(x, y) - offset_) * unit <= -depth) return true;
    return false;
}

// A stroke along a circle, where w is half its thickness. Angles are in degrees, counter-clockwise
// from the right, and toDeg may pass 360.
float Arc(float x, float y, float cx, float cy, float r, float w, float fromDeg, float toDeg) {
    const float dx = x - cx, dy = cy - y;  // y up for the angle
    float a = std::atan2(dy, dx) * 180.0f / kPi;
    // Brings the angle into the range that starts at fromDeg. For an arc from 80 to 390, a point
    // at 20 degrees becomes 380 and is on the arc, while one at 60 becomes 420 and falls in the
    // gap. Only one turn is added, so fromDeg should lie within atan2's own range.
    if (a < fromDeg) a += 360.0f;
    if (a <= toDeg) return std::fabs(Len(dx, dy) - r) - w;
    const auto end = [&](float deg) {
        const float t = deg * kPi / 180.0f;
        return Circle(x, y, cx + r * std::cos(t), cy - r * std::sin(t), w);
    };
    // Beyond the sweep the nearest part is one of the ends, each closed with a round cap.
    return std::min(end(fromDeg), end(toDeg));
}

namespace {

// Shapes are given in fractions, so this changes only the sharpness of the icons, not their
// layout.
constexpr int kIcon = 96;

// A speaker cone facing right; the part every sound icon shares.
float Speaker(float x, float y) {
    // The cone's point at x 0.22 lies within the box, which spans 0.16 to 0.34, so the two join
    // without a gap.
    return Union(Box(x, y, 0.25f, 0.5f, 0.09f, 0.12f, 0.02f), Triangle(x, y, 0.22f, 0.5f, 0.5f, 0.2f, 0.5f, 0.8f));
}

// The screen is cut slightly above the middle, leaving a rim of 0.07 at the top and 0.13 at the
// bottom.
float Phone(float x, float y) { return Cut(Box(x, y, 0.5f, 0.5f, 0.17f, 0.3f, 0.05f), Box(x, y, 0.5f, 0.47f, 0.11f, 0.2f, 0.01f)); }

// A gear: a disc with eight teeth and a hole. The teeth's ends are worked out once, not per pixel.
class Gear {
public:
    Gear() {
        for (int i = 0; i < 8; ++i) {
            const float t = static_cast<float>(i) * kPi / 4.0f;
            // A tooth starts at 0.2, inside the disc of 0.27, so it is firmly joined. Its rounded
            // ends reach from 0.135 to 0.425 from the centre, clear of the hole's 0.11 and within
            // the picture's 0.5.
            tooth_[i][0] = 0.5f + 0.2f * std::cos(t);
            tooth_[i][1] = 0.5f + 0.2f * std::sin(t);
            tooth_[i][2] = 0.5f + 0.36f * std::cos(t);
            tooth_[i][3] = 0.5f + 0.36f * std::sin(t);
        }
    }
    float operator()(float x, float y) const {
        float d = Circle(x, y, 0.5f, 0.5f, 0.27f);
        for (const auto& t : tooth_) d = Union(d, Segment(x, y, t[0], t[1], t[2], t[3], 0.065f));
        return Cut(d, Circle(x, y, 0.5f, 0.5f, 0.11f));
    }

private:
    float tooth_[8][4];
};

// The draw function runs before this returns, so callers may capture their locals by reference.
// Later Paint calls cover earlier ones.
PictureRef Make(const std::string& name, int w, int h, const std::function<void(Painter&)>& draw) {
    Painter p(w, h, name);
    draw(p);
    return p.Finish();
}

}  // namespace

Icons DrawIcons() {
    Icons i;
    i.sound = Make("icon_sound", kIcon, kIcon, [](Painter& p) {
        p.Paint(Speaker, kW);
        p.Paint([](float x, float y) { return Arc(x, y, 0.5f, 0.5f, 0.14f, 0.035f, -45, 45); }, kW);
        p.Paint([](float x, float y) { return Arc(x, y, 0.5f, 0.5f, 0.27f, 0.035f, -50, 50); }, kW);
    });
    i.soundOff = Make("icon_sound_off", kIcon, kIcon, [](Painter& p) {
        p.Paint(Speaker, kW);
        p.Paint([](float x, float y) {
            return Union(Segment(x, y, 0.6f, 0.38f, 0.82f, 0.62f, 0.04f), Segment(x, y, 0.6f, 0.62f, 0.82f, 0.38f, 0.04f));
        }, kW);
    });
    // Two upright zigzags of four strokes each, mirrored by side, just clear of the phone's edges
    // at 0.33 and 0.67.
    const auto waves = [](float x, float y) {
        // A huge distance stands for an empty shape, so the first Union simply takes its stroke.
        float d = 1e9f;
        for (float side : {-1.0f, 1.0f}) {
            const float bx = 0.5f + side * 0.27f;
            d = Union(d, Segment(x, y, bx, 0.3f, bx + side * 0.06f, 0.4f, 0.028f));
            d = Union(d, Segment(x, y, bx + side * 0.06f, 0.4f, bx, 0.5f, 0.028f));
            d = Union(d, Segment(x, y, bx, 0.5f, bx + side * 0.06f, 0.6f, 0.028f));
            d = Union(d, Segment(x, y, bx + side * 0.06f, 0.6f, bx, 0.7f, 0.028f));
        }
        return d;
    };
    i.vibration = Make("icon_vibration", kIcon, kIcon, [&](Painter& p) {
        p.Paint(Phone, kW);
        p.Paint(waves, kW);
    });
    i.vibrationOff = Make("icon_vibration_off", kIcon, kIcon, [](Painter& p) {
        p.Paint(Phone, kW);
        p.Paint([](float x, float y) { return Segment(x, y, 0.2f, 0.2f, 0.8f, 0.8f, 0.045f); }, kW);
    });
    // An eye, for the colour-blind look: an almond with a ringed pupil.
    const auto eye = [](float x, float y) {
        // max keeps only what lies in both discs. Their overlap is 0.36 high, from 0.32 to 0.68,
        // and comes to a point at each side.
        const float almond = std::max(Circle(x, y, 0.5f, 0.18f, 0.5f), Circle(x, y, 0.5f, 0.82f, 0.5f));
        return Union(Cut(almond, Circle(x, y, 0.5f, 0.5f, 0.14f)), Circle(x, y, 0.5f, 0.5f, 0.075f));
    };
    i.colorBlind = Make("icon_color_blind", kIcon, kIcon, [&](Painter& p) { p.Paint(eye, kW); });
    i.colorBlindOff = Make("icon_color_blind_off", kIcon, kIcon, [&](Painter& p) {
        p.Paint(eye, kW);
        p.Paint([](float x, float y) { return Segment(x, y, 0.2f, 0.2f, 0.8f, 0.8f, 0.045f); }, kW);
    });
    // A fingertip's tap, for tap to place: a dot in a ring, with a stem below for the finger.
    const auto tap = [](float x, float y) {
        float d = Circle(x, y, 0.5f, 0.4f, 0.09f);
        // From 0 to 360 closes the ring: negative angles gain a full turn, so every point falls in
        // the sweep.
        d = Union(d, Arc(x, y, 0.5f, 0.4f, 0.22f, 0.035f, 0, 360));
        return Union(d, Segment(x, y, 0.5f, 0.66f, 0.5f, 0.86f, 0.06f));
    };
    i.tap = Make("icon_tap", kIcon, kIcon, [&](Painter& p) { p.Paint(tap, kW); });
    i.tapOff = Make("icon_tap_off", kIcon, kIcon, [&](Painter& p) {
        p.Paint(tap, kW);
        p.Paint([](float x, float y) { return Segment(x, y, 0.2f, 0.2f, 0.8f, 0.8f, 0.045f); }, kW);
    });
    // Motion, for the reduce-motion switch: a ball with speed lines behind it.
    const auto moving = [](float x, float y) {
        float d = Circle(x, y, 0.64f, 0.5f, 0.16f);
        d = Union(d, Segment(x, y, 0.18f, 0.36f, 0.4f, 0.36f, 0.035f));
        d = Union(d, Segment(x, y, 0.12f, 0.5f, 0.4f, 0.5f, 0.035f));
        return Union(d, Segment(x, y, 0.18f, 0.64f, 0.4f, 0.64f, 0.035f));
    };
    i.reduceMotion = Make("icon_reduce_motion", kIcon, kIcon, [&](Painter& p) { p.Paint(moving, kW); });
    i.reduceMotionOff = Make("icon_reduce_motion_off", kIcon, kIcon, [&](Painter& p) {
        p.Paint(moving, kW);
        p.Paint([](float x, float y) { return Segment(x, y, 0.2f, 0.2f, 0.8f, 0.8f, 0.045f); }, kW);
    });
    i.settings = Make("icon_settings", kIcon, kIcon, [](Painter& p) { p.Paint(Gear(), kW); });
    i.help = Make("icon_help", kIcon, kIcon, [](Painter& p) {
        p.Paint([](float x, float y) {
            // The hook runs from the left over the top to -60 degrees, which is the point (0.57,
            // 0.48) where the next stroke begins. Move one and the other must follow.
            float d = Arc(x, y, 0.5f, 0.36f, 0.14f, 0.055f, -60, 180);
            d = Union(d, Segment(x, y, 0.57f, 0.48f, 0.5f, 0.58f, 0.055f));
            return Union(d, Circle(x, y, 0.5f, 0.77f, 0.065f));
        }, kW);
    });
    i.home = Make("icon_home", kIcon, kIcon, [](Painter& p) {
        p.Paint([](float x, float y) {
            float d = Triangle(x, y, 0.5f, 0.16f, 0.14f, 0.5f, 0.86f, 0.5f);
            d = Union(d, Box(x, y, 0.5f, 0.62f, 0.25f, 0.2f, 0.03f));
            // Cut after the union, so the door goes through everything. It reaches down to 0.83,
            // just past the wall's 0.82, which leaves it open at the bottom.
            return Cut(d, Box(x, y, 0.5f, 0.7f, 0.07f, 0.13f, 0.02f));
        }, kW);
    });
    i.restart = Make("icon_restart", kIcon, kIcon, [](Painter& p) {
        p.Paint([](float x, float y) {
            // The gap lies between 30 and 80 degrees. The arrowhead sits on the end at 80 and
            // points right, so the arrow turns clockwise.
            return Union(Arc(x, y, 0.5f, 0.52f, 0.24f, 0.05f, 80, 390),
                         Triangle(x, y, 0.5f, 0.14f, 0.5f, 0.42f, 0.68f, 0.28f));
        }, kW);
    });
    i.gem = Make("icon_gem", kIcon, kIcon, [](Painter& p) {
        const Color deep = Color::Hex(0x1FA3C9), light = Color::Hex(0x7FE6F5), shine = Color::Hex(0xE9FCFF);
        p.Paint([](float x, float y) {
            // The whole outline goes down first in the deep colour; the lighter facets painted
            // over it leave that colour showing between them.
            float d = Union(Triangle(x, y, 0.12f, 0.38f, 0.88f, 0.38f, 0.5f, 0.86f), Box(x, y, 0.5f, 0.29f, 0.26f, 0.09f, 0.0f));
            d = Union(d, Triangle(x, y, 0.12f, 0.38f, 0.24f, 0.2f, 0.24f, 0.38f));
            return Union(d, Triangle(x, y, 0.76f, 0.2f, 0.88f, 0.38f, 0.76f, 0.38f));
        }, deep);
        p.Paint([](float x, float y) { return Triangle(x, y, 0.12f, 0.38f, 0.24f, 0.2f, 0.36f, 0.38f); }, light);
        p.Paint([](float x, float y) { return Triangle(x, y, 0.36f, 0.38f, 0.5f, 0.2f, 0.64f, 0.38f); }, shine);
        p.Paint([](float x, float y) { return Triangle(x, y, 0.64f, 0.38f, 0.76f, 0.2f, 0.88f, 0.38f); }, light);
        p.Paint([](float x, float y) { return Triangle(x, y, 0.36f, 0.38f, 0.64f, 0.38f, 0.5f, 0.86f); }, light);
    });
    // Shared by the button's icon and the larger sprite. The fuse starts inside the neck at (0.66,
    // 0.26) and ends at (0.78, 0.14), beside the spark's centre, so these three parts must be
    // moved together. The shine is painted last to lie over the body.
    const auto bombBody = [](Painter& p) {
        p.Paint([](float x, float y) { return Circle(x, y, 0.45f, 0.58f, 0.3f); }, Color::Hex(0x2B2D42));
        p.Paint([](float x, float y) { return Box(x, y, 0.62f, 0.3f, 0.07f, 0.06f, 0.02f); }, Color::Hex(0x4A4E69));
        p.Paint([](float x, float y) { return Arc(x, y, 0.78f, 0.26f, 0.12f, 0.025f, 90, 180); }, Color::Hex(0x8D6E53));
        p.Paint(Star(0.8f, 0.13f, 0.11f, 0.045f), Color::Hex(0xF6C945));
        p.Paint([](float x, float y) { return Circle(x, y, 0.35f, 0.48f, 0.07f); }, Color{1, 1, 1, 0.35f});
    };
    i.bomb = Make("icon_bomb", kIcon, kIcon, bombBody);
    i.bombSprite = Make("bomb", 128, 128, bombBody);
    i.play = Make("icon_play", kIcon, kIcon, [](Painter& p) {
        // Taking 0.03 off the distance grows the triangle by that much and rounds its corners.
        p.Paint([](float x, float y) { return Triangle(x, y, 0.34f, 0.2f, 0.34f, 0.8f, 0.82f, 0.5f) - 0.03f; }, kW);
    });
    i.close = Make("icon_close", kIcon, kIcon, [](Painter& p) {
        p.Paint([](float x, float y) {
            return Union(Segment(x, y, 0.28f, 0.28f, 0.72f, 0.72f, 0.06f), Segment(x, y, 0.28f, 0.72f, 0.72f, 0.28f, 0.06f));
        }, kW);
    });
    i.video = Make("icon_video", kIcon, kIcon, [](Painter& p) {
        p.Paint([](float x, float y) {
            return Cut(Box(x, y, 0.5f, 0.5f, 0.34f, 0.25f, 0.07f), Triangle(x, y, 0.42f, 0.36f, 0.42f, 0.64f, 0.64f, 0.5f));
        }, kW);
    });
    i.star = Make("icon_star", kIcon, kIcon, [](Painter& p) {
        // The centre is below the middle because a five-pointed star reaches less far down than
        // up: from 0.54 its tips stand at 0.12 and about 0.88, which balances the margins.
        p.Paint(Star(0.5f, 0.54f, 0.42f, 0.18f, 0.02f), kW);
    });
    i.check = Make("icon_check", kIcon, kIcon, [](Painter& p) {
        p.Paint([](float x, float y) {
            return Union(Segment(x, y, 0.24f, 0.52f, 0.42f, 0.7f, 0.06f), Segment(x, y, 0.42f, 0.7f, 0.78f, 0.3f, 0.06f));
        }, kW);
    });
    // Four corner brackets pointing outwards: the window filling the screen.
    const auto brackets = [](float x, float y) {
        float d = 1e9f;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                // Each corner sits at 0.2 or 0.8, and its two arms run 0.17 back towards the
                // middle.
                const float cx = 0.5f + sx * 0.3f, cy = 0.5f + sy * 0.3f;
                d = Union(d, Segment(x, y, cx, cy, cx - sx * 0.17f, cy, 0.045f));
                d = Union(d, Segment(x, y, cx, cy, cx, cy - sy * 0.17f, 0.045f));
            }
        return d;
    };
    i.fullscreen = Make("icon_fullscreen", kIcon, kIcon, [&](Painter& p) { p.Paint(brackets, kW); });
    i.fullscreenOff = Make("icon_fullscreen_off", kIcon, kIcon, [&](Painter& p) {
        p.Paint(brackets, kW);
        p.Paint([](float x, float y) { return Segment(x, y, 0.2f, 0.2f, 0.8f, 0.8f, 0.045f); }, kW);
    });
    i.explosion = Make("explosion", 256, 256, [](Painter& p) {
        p.Paint(Star(0.5f, 0.5f, 0.48f, 0.26f), Color::Hex(0xF28C28));
        p.Paint(Star(0.5f, 0.5f, 0.34f, 0.2f), Color::Hex(0xF6C945));
        p.Paint([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.14f); }, Color::Hex(0xFFF3C4));
    });
    i.glow = Make("glow", 128, 128, [](Painter& p) {
        // Twelve discs, shrinking from radius 0.5 to 0.115, pile up at 9 percent each. The rim has
        // one layer at 0.09, while the centre has all twelve, 1 - 0.91^12 or about 0.68, which
        // makes a soft falloff.
        for (int k = 0; k < 12; ++k) {
            const float r = 0.5f - static_cast<float>(k) * 0.035f;
            p.Paint([r](float x, float y) { return Circle(x, y, 0.5f, 0.5f, r); }, Color{1, 1, 1, 0.09f});
        }
    });
    i.ceilingWarning = Make("ceiling_warning", 512, 96, [](Painter& p) {
        // The band's height in units of its width, here 96 / 512 = 0.1875.
        const float h = p.Aspect();
        p.Paint([h](float x, float y) { return Box(x, y, 0.5f, 0.5f * h, 0.5f, 0.5f * h, 0.02f); }, Color{1, 1, 1, 0.35f});
        p.Paint([h](float x, float y) {
            // Diagonal stripes, clipped to the band.
            const float u = std::fmod(x + y + 10.0f, 0.08f) - 0.04f;
            // max clips the stripes to the band. They repeat every 0.08 of x + y and fill 0.028 of
            // it; the 10 added above keeps fmod's input positive for points just off the edge, and
            // as a whole number of periods it does not shift the pattern.
            return std::max(std::fabs(u) - 0.014f, Box(x, y, 0.5f, 0.5f * h, 0.5f, 0.5f * h, 0.02f));
        }, Color{1, 1, 1, 0.6f}, 1.5f);  // across the diagonal stripes the field changes by up to sqrt 2 a pixel
    });
    // Quarter discs as wide as the picture, in the order top left, top right, bottom left, bottom
    // right. For k = 0 the centre is the picture's bottom right corner, so the rounding faces up
    // and left.
    for (int k = 0; k < 4; ++k) {
        const float cx = (k % 2 == 0) ? 1.0f : 0.0f;  // the disc's centre sits in the inner corner
        const float cy = (k < 2) ? 1.0f : 0.0f;
        i.corner[k] = Make("corner" + std::to_string(k), 64, 64, [cx, cy](Painter& p) {
            p.Paint([cx, cy](float x, float y) { return Circle(x, y, cx, cy, 1.0f); }, kW);
        });
    }
    {
        // 15 grains a side, 10 pixels each: the unlock screen shows the new colour's pattern at a
        // size that reads from arm's length.
        auto block = Make("sand_block", 150, 150, [](Painter& p) {
            p.Paint([](float x, float y) { return Box(x, y, 0.5f, 0.5f, 0.5f, 0.5f, 0.1f); }, kW);
        });
        // cellPixels is set on a copy of the finished picture. It must stay in step with the size
        // above: 150 / 10 gives the 15 grains.
        auto sand = std::make_shared<Picture>(*block);
        sand->cellPixels = 10;
        i.sandBlock = std::move(sand);
    }
    return i;
}

// Draws the icon anew on each call, at any size, since all its parts scale with the picture.
PictureRef AppIcon(int size) {
    // On a grid of 96, as icon.svg lays it out: rectangles given by their corners there. The parts
    // of one shape overlap a little, so that no seam shows where they meet.
    const auto rect = [](float x, float y, float x0, float y0, float w, float h, float radius) {
        // Turns a corner and size on the grid into the centre and half sizes that Box takes; w /
        // 192 is half of w / 96. The radius is passed on as it is, so callers give it already
        // divided by 96.
        return Box(x, y, (x0 + w * 0.5f) / 96.0f, (y0 + h * 0.5f) / 96.0f, w / 192.0f, h / 192.0f, radius);
    };
    return Make("app_icon", size, size, [&](Painter& p) {
        p.Paint([&](float x, float y) { return rect(x, y, 0, 0, 96, 96, 18.0f / 96.0f); }, Color::Hex(0x1B1D2B));
        // The lower bar starts at 58 and the block above it ends at 60, which is the overlap of 2
        // that hides the seam.
        p.Paint([&](float x, float y) { return Union(rect(x, y, 16, 58, 64, 22, 0.0f), rect(x, y, 16, 44, 22, 16, 0.0f)); },
                Color::Hex(0xE8B84A));
        p.Paint([&](float x, float y) { return Union(rect(x, y, 44, 16, 14, 16, 0.0f), rect(x, y, 44, 30, 28, 14, 0.0f)); },
                Color::Hex(0x4AA3E8));
    });
}

// The reference stays good for the rest of the run, so callers may keep it. The first call pays
// for drawing every picture in the set.
const Icons& GameIcons() {
    // Made on first use and kept: they are pure functions of this code, never changed afterwards.
    static const Icons icons = DrawIcons();
    return icons;
}

}  // namespace pictures
