// The browser's painter: each frame the scene becomes a short list of drawing commands that the
// page's JavaScript (page.js) carries out on a 2D canvas; the browser draws the text, so every
// glyph ("组合" too) renders without fonts of our own.
//
// It walks the scene as the window's renderer does: world sprites through the main camera in draw
// order (scene order within one), then every UI canvas in sort order, its images and labels in
// draw order, laid out with the same canvas fit as the button hit test. The game's portrait
// screen is fitted whole into the output and letterboxed in a deeper shade of the background.
// Limitations: no rotation; text is wrapped only where the label has line breaks; a picture's tint
// multiplies its colours, as the window's does, at the cost of one cached copy per tint.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ColorBlindLook.h"
#include "engine/SceneObject.h"

class Engine;

class WebCanvas {
public:
    // The command codes, each followed by its fixed count of numbers (see page.js).
    enum Op : int {
        kClear = 0,    // frame r g b, screen r g b, screen x y w h
        kRect = 1,     // x0 y0 x1 y1, r g b a
        kPicture = 2,  // id, x y w h, r g b a, clip width (-1: none)
        kPanel = 3,    // x0 y0 x1 y1 (whole pixels), radius (a whole or half pixel), r g b a, clip width (-1: none)
        kText = 4,     // x y, pixel size, bold, align (0 left, 1 centre, 2 right), r g b a, text start, length, scale
        kDefine = 5,   // id, width, height: the picture's pixels are at PicturePixels(id)
        kForget = 6,   // id
    };

    // Builds the commands of one frame for an output of outWidth × outHeight pixels.
    void Build(const Engine& engine, int gameWidth, int gameHeight, int outWidth, int outHeight);
    const std::vector<float>& Commands() const { return commands_; }
    // The UTF-8 texts the text commands point into.
    const std::string& Texts() const { return texts_; }
    // The RGBA bytes of a defined picture (row 0 at the top), or nullptr.
    const std::uint32_t* PicturePixels(int id) const;

private:
    struct UiItem {
        int canvasOrder, drawOrder, sequence;
        const UiImage* image;
        const TextLabel* label;
        Vector2 position, scale;
        float alpha;
        Vector2 referenceSize;
        const PictureRef* picture;  // the image's picture or its patterned copy; null for a panel
        Color color;
    };
    struct WorldItem {
        int drawOrder, sequence;
        const PictureRef* picture;
        float x0, y0, x1, y1;
        Color color;
        float alpha;
    };
    struct Known {
        std::weak_ptr<const Picture> picture;
        int id;
    };

    void Collect(const SceneObject& object, Vector3 position, Vector2 scale, float alpha, const UiCanvas* canvas, int layer);
    int IdOf(const PictureRef& picture);
    void Colour(Color c, float alpha);

    bool colorBlindLook_ = false;  // this frame's
    colorblind::PatternedPictures patterned_;
    std::vector<float> commands_;
    std::string texts_;
    std::vector<WorldItem> world_;
    std::vector<UiItem> ui_;
    int sequence_ = 0;
    std::map<const Picture*, Known> pictures_;
    std::map<int, PictureRef> byId_;
    int nextId_ = 1;
};
