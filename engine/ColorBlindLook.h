// The colour-blind look, in the one place every painter takes it from: the seven sand patterns,
// the shade of a marked cell, and the patterned copy of a picture.
//
// While the scene draws its colour-blind look (Scene::ColorBlindLook), a view that names a pattern
// is drawn in its `patternColor` with that pattern's cells marked in a contrasting shade. The
// pattern is tiled over the grid of cells: for a plain view (a grain) the grid of its own size
// anchored at the world's origin, so the grains of one colour read as one texture wherever they
// lie, and a falling block shows the texture it will rest in; for a picture, its `cellPixels`
// squares counted from its bottom-left corner. Patterns differ in kind (dots, stripes in three
// directions, checks, crosses, a grid), not only in density, so they tell colours apart without
// their hue.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "engine/SceneObject.h"

namespace colorblind {

inline constexpr int kPatternCount = 7;
// A pattern number that marks nothing: the view takes the look's colour alone (the drag's marker,
// whose band is too thin to carry a pattern).
inline constexpr int kPlain = kPatternCount;

// Whether the cell at (row, col) of the grid carries a mark of `pattern` (0 to 6; any other
// number marks nothing). Rows count upward, columns rightward, and either may be negative.
inline bool IsMarked(int pattern, int row, int col) {
    const auto mod = [](int v, int m) {
        const int r = v % m;
        return r < 0 ? r + m : r;
    };
    switch (pattern) {
        case 0: return mod(row, 3) == 1 && mod(col, 3) == 1;               // dots
        case 1: return mod(row - col, 4) == 0;                             // rising diagonal stripes
        case 2: return (mod(row, 4) < 2) != (mod(col, 4) < 2);             // checks of 2 × 2 cells
        case 3: return mod(row, 3) == 0;                                   // level stripes
        case 4: {                                                          // crosses
            const int r = mod(row, 4), c = mod(col, 4);
            return (r == 1 && c < 3) || (c == 1 && r < 3);
        }
        case 5: return mod(col, 3) == 0;                                   // upright stripes
        case 6: return mod(row, 4) == 0 || mod(col, 4) == 0;               // a grid
        default: return false;
    }
}

// The shade of a marked cell over `base`: darker on a light colour, lighter on a dark one, so the
// marks keep their contrast on every sand colour. Alpha is kept.
inline Color MarkColor(Color base) {
    const float light = 0.2126f * base.r + 0.7152f * base.g + 0.0722f * base.b;
    if (light > 0.45f) return {base.r * 0.55f, base.g * 0.55f, base.b * 0.55f, base.a};
    return {base.r + (1.0f - base.r) * 0.5f, base.g + (1.0f - base.g) * 0.5f, base.b + (1.0f - base.b) * 0.5f, base.a};
}

// The cell of its own grid that a plain view of `size` (world units) centred at `centre` covers.
struct Cell {
    int row = 0;
    int col = 0;
};
inline Cell CellAt(Vector2 centre, Vector2 size) {
    if (size.x <= 0.0f || size.y <= 0.0f) return {};
    return {static_cast<int>(std::lround(centre.y / size.y)), static_cast<int>(std::lround(centre.x / size.x))};
}

// The colour a plain view with `pattern` draws in while the look is on.
inline Color PlainColor(Color patternColor, int pattern, Vector2 centre, Vector2 size) {
    const Cell cell = CellAt(centre, size);
    return IsMarked(pattern, cell.row, cell.col) ? MarkColor(patternColor) : patternColor;
}

// A colour channel of 0 to 1 as a byte.
inline std::uint32_t ToByte(float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// `source` tinted with `base` and marked with `pattern`, to be drawn untinted (white, the view's
// alpha): the mark's shade depends on the colour under it, which a tint applied later could not give.
inline PictureRef PatternedPicture(const Picture& source, int pattern, Color base) {
    auto out = std::make_shared<Picture>();
    out->width = source.width;
    out->height = source.height;
    out->cellPixels = source.cellPixels;
    out->name = source.name + "#pattern" + std::to_string(pattern);
    out->pixels.resize(source.pixels.size());
    const int cell = source.cellPixels > 0 ? source.cellPixels : std::max(1, source.width / 16);
    const Color mark = MarkColor(base);
    const auto channel = [](std::uint32_t p, int shift) { return static_cast<float>((p >> shift) & 0xFFu) / 255.0f; };
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) + static_cast<std::size_t>(x);
            if (at >= source.pixels.size()) break;
            const std::uint32_t p = source.pixels[at];
            const Color& c = IsMarked(pattern, (source.height - 1 - y) / cell, x / cell) ? mark : base;
            out->pixels[at] = ToByte(channel(p, 0) * c.r) | (ToByte(channel(p, 8) * c.g) << 8) | (ToByte(channel(p, 16) * c.b) << 16) |
                              (ToByte(channel(p, 24) * c.a) << 24);
        }
    return out;
}

// A painter's store of patterned pictures, made once per picture, pattern and colour and kept
// while the source picture lives.
class PatternedPictures {
public:
    const PictureRef& Get(const PictureRef& source, int pattern, Color base) {
        const std::uint32_t colour = (ToByte(base.r) << 24) | (ToByte(base.g) << 16) | (ToByte(base.b) << 8) | ToByte(base.a);
        Entry& e = entries_[{source.get(), pattern, colour}];
        if (!e.patterned || e.source.expired() || e.source.lock() != source) {
            e.source = source;
            e.patterned = PatternedPicture(*source, pattern, base);
        }
        return e.patterned;
    }
    // Drops the copies of pictures that are gone.
    void Sweep() {
        for (auto it = entries_.begin(); it != entries_.end();) it = it->second.source.expired() ? entries_.erase(it) : std::next(it);
    }

private:
    struct Entry {
        std::weak_ptr<const Picture> source;
        PictureRef patterned;
    };
    std::map<std::tuple<const Picture*, int, std::uint32_t>, Entry> entries_;
};

// What a view draws this frame: its own picture (nullptr: a plain rectangle) and colour, or, while
// the look is `on` and the view names a pattern, its colour-blind look. The picture pointer stays
// valid while `store` and the view do.
struct Look {
    const PictureRef* picture;
    Color color;
};
inline Look LookOf(const SpriteView& view, Vector2 centre, bool on, PatternedPictures& store) {
    const PictureRef& picture = view.GetPicture();
    if (!on || view.Pattern() < 0) return {picture ? &picture : nullptr, view.GetColor()};
    if (!picture) return {nullptr, PlainColor(view.PatternColor(), view.Pattern(), centre, view.Size())};
    return {&store.Get(picture, view.Pattern(), view.PatternColor()), kWhite};
}
inline Look LookOf(const UiImage& image, bool on, PatternedPictures& store) {
    if (!on || image.pattern < 0) return {image.picture ? &image.picture : nullptr, image.color};
    if (!image.picture) return {nullptr, image.patternColor};
    return {&store.Get(image.picture, image.pattern, image.patternColor), kWhite};
}

}  // namespace colorblind
