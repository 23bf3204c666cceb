// The browser's painter: each drawn frame the engine's draw list (engine/DrawList.h) becomes a
// short list of drawing commands that the page's JavaScript (page.js) carries out on a 2D canvas;
// the browser draws the text, so every glyph ("组合" too) renders without fonts of our own.
//
// The list is replayed as the window's renderer replays it: world sprites through the main camera,
// then the UI canvases' images and labels with the same canvas fit as the button hit test. The
// board's sand is one picture of a pixel per cell, handed over only where it changed and drawn by
// the page scaled up in one call. The game's portrait screen is fitted whole into the output and
// letterboxed in a deeper shade of the background.
// Limitations: no rotation; text is wrapped only where the label has line breaks; a picture's tint
// multiplies its colours, as the window's does, at the cost of one cached copy per tint.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/DrawList.h"
#include "engine/SceneObject.h"

class WebCanvas {
public:
    // The command codes, each followed by its fixed count of numbers (see page.js).
    // A frame drawn in part is drawn inside at most this many boxes.
    static constexpr int kDamageBoxes = 4;
    enum Op : int {
        kClear = 0,    // frame r g b, screen r g b, screen x y w h, damage x y w h (w < 0: the whole canvas),
                       // then kDamageBoxes boxes x y w h inside it, which the damage is (unused ones w = 0)
        kRect = 1,     // x0 y0 x1 y1, r g b a
        kPicture = 2,  // id, x y w h, r g b a, clip width (-1: none)
        kPanel = 3,    // x0 y0 x1 y1 (whole pixels), radius (a whole or half pixel), r g b a, clip width (-1: none)
        kText = 4,     // x y, pixel size, bold, align (0 left, 1 centre, 2 right), r g b a, text start, length, scale
        kDefine = 5,   // id, width, height: the picture's pixels are at PicturePixels(id)
        kForget = 6,   // id
        kCells = 7,    // x y w h, columns rows, version, changed x0 y0 x1 y1, the version the change is against:
                       // the sand's pixels are at CellPixels()
    };

    // Builds the commands of one frame of `list` for an output of outWidth × outHeight pixels.
    void Build(const DrawList& list, int gameWidth, int gameHeight, int outWidth, int outHeight);
    // The sand's picture of the last frame built (row 0 at the top), or nullptr.
    const std::uint32_t* CellPixels() const;
    const std::vector<float>& Commands() const { return commands_; }
    // The UTF-8 texts the text commands point into.
    const std::string& Texts() const { return texts_; }
    // The RGBA bytes of a defined picture (row 0 at the top), or nullptr.
    const std::uint32_t* PicturePixels(int id) const;

private:
    struct Known {
        std::weak_ptr<const Picture> picture;
        int id;
    };

    int IdOf(const PictureRef& picture);
    // Where this frame's commands draw anything the last frame's did not: the box the page needs
    // to draw again, or false when it must draw the whole canvas.
    // `out` takes the box around it all, then kDamageBoxes boxes.
    bool Damage(float* out, float outWidth) const;
    void Colour(Color c, float alpha);
    void Colour(Rgba8 c);

    const DrawList* list_ = nullptr;
    std::vector<float> commands_;
    std::string texts_;
    std::vector<float> last_;  // the commands and texts of the frame drawn before
    std::string lastTexts_;
    std::map<const Picture*, Known> pictures_;
    std::map<int, PictureRef> byId_;
    std::map<int, std::pair<int, int>> evenColumns_;  // by id: its longest run of identical columns
    int nextId_ = 1;
};
