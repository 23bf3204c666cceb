// The frame's draw list: what the scene shows, collected and put in drawing order once a frame by
// the engine, and replayed by every painter (the window's renderer, the offscreen screenshot, the
// browser's canvas). Like an immediate-mode interface's draw data or a game's render commands, the
// game writes nothing but its scene; each backend only turns the list into its own calls.
//
// What it holds, all in scene units so that each backend fits it to its own output:
//   - world sprites through the main camera, in draw order (scene order within one), in world units;
//   - the UI canvases' images and labels in sort order (`UiSortKey`, then draw order, then scene
//     order), in their canvas's layout units, each image with the button it is the face of. This
//     part is collected by one function, CollectInterface, which the button hit test reads too
//     (through Engine::Interface()), so a finger taps what is drawn where it is drawn;
//   - the board's sand as one picture (`Cells`): the plain sprites of the largest run of one draw
//     order that sit on one cell grid, a pixel per cell, kept from frame to frame and changed only
//     where a grain came, went or changed colour. A painter that draws the picture skips those
//     sprites (`onGrid`); one that paints rectangles anyway may ignore it. Sprites of that run off
//     the grid (a grain scaled as it vanishes) stay sprites, drawn after the picture;
//   - the keyboard's focus ring (engine/ButtonFocus.h), last, over everything: plain panels around
//     the focused button's box, in the layout units of that button's canvas, so every painter
//     draws it as it draws any panel;
//   - a signature of everything drawn, so that a painter can tell a frame that shows exactly what
//     the last one showed (`Changed()`) and not draw it again.
// The colour-blind look is applied here, through the one set of patterns in engine/ColorBlindLook.h.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ColorBlindLook.h"
#include "engine/SceneObject.h"

class Button;
class Engine;

// A colour as bytes, 0 to 255 each (a channel rounds half up).
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
inline Rgba8 ToRgba8(Color c, float alpha) {
    const auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

class DrawList {
public:
    struct Sprite {
        int drawOrder;
        const PictureRef* picture;  // null: a plain rectangle
        float x0, y0, x1, y1;       // world units: lower left, upper right
        Rgba8 color;                // with the object's alpha
        bool onGrid;                // drawn by the cells picture, for a painter that draws it
    };
    struct UiEntry {
        int canvasOrder, drawOrder, sequence;
        const UiImage* image;  // one of these two
        const TextLabel* label;
        Vector2 position, scale;
        float alpha;
        Vector2 referenceSize;
        const PictureRef* picture;  // the image's picture or its patterned copy; null for a panel
        Color color;
        // The button whose face this image is (its object's first image), or null.
        Button* button;
        int layer;  // the open overlay it lies in (OverlayStack::LayerOf), 0 for none
        // Whether it shows at all. A draw list holds only items that do; the interface the hit test
        // reads also holds the rest: a hidden image or one faded out still takes a tap on its button.
        bool drawn;
    };
    // The sand of one cell grid as one picture, a pixel per cell.
    struct Cells {
        bool present = false;
        std::size_t first = 0;           // drawn where sprites[first] would be (its run's first)
        float cellWidth = 0.0f, cellHeight = 0.0f;  // world units
        float originX = 0.0f, originY = 0.0f;       // world lower left of cell (0, 0)
        int col0 = 0, row0 = 0;          // the picture covers columns col0.., rows row0.. (row0 lowest)
        int cols = 0, rows = 0;
        std::vector<std::uint32_t> pixels;  // cols × rows, 0xAABBGGRR as Picture; the top row first; 0 is empty
        // Which picture this is: a new number whenever a pixel or the picture's place changes, drawn
        // from one count for all lists, so no two pictures of any list share one.
        std::uint64_t version = 0;
        // The version this one was made from: the changed box is against that picture. A painter
        // that holds `previous` may update only the box; any other must take the whole picture.
        std::uint64_t previous = 0;
        // The pixels this frame changed, half-open (x0 == x1: none), in picture pixels.
        int changedX0 = 0, changedY0 = 0, changedX1 = 0, changedY1 = 0;

        // World lower left and upper right of the whole picture.
        float X0() const { return originX + static_cast<float>(col0) * cellWidth; }
        float Y0() const { return originY + static_cast<float>(row0) * cellHeight; }
        float X1() const { return originX + static_cast<float>(col0 + cols) * cellWidth; }
        float Y1() const { return originY + static_cast<float>(row0 + rows) * cellHeight; }
    };

    // Collects the scene of `engine` as it stands.
    // Objects in `shifts` are drawn moved by their shift, with their children (a dragged shape
    // drawn where the finger is now, between two steps), and their own sprites shown or hidden
    // when `shown` says so (an object hidden as inactive is then collected too, its children as
    // they stand); the scene itself is not touched.
    struct Shift {
        const SceneObject* object = nullptr;
        Vector2 by{};
        enum class Shown : signed char { AsItIs, Hidden, Shown } shown = Shown::AsItIs;
    };
    using Shifts = std::vector<Shift>;
    void Build(const Engine& engine, Shifts shifts = {});
    // A frame of two scenes: everything `under` shows (another scene's list, built this frame), and
    // over it the interface of `engine` lying in overlay layers from `fromLayer` up (the controls of
    // a screen that shows a played-back game under them).
    void BuildOver(const DrawList& under, const Engine& engine, int fromLayer);
    // The interface of `engine`'s scene, appended to `out` in drawing order: every image and label
    // on its canvases (Engine::Canvases()), laid out in its canvas's units, shown or not (`drawn`),
    // those in overlay layers below `fromLayer` left out, objects in `shifts` moved by their shift.
    // The look is left to the caller: `picture` is the image's own, `color` its own (white for a
    // label). Every object it lays out is marked, so that moving it tells the engine
    // (Engine::Interface()). It walks the canvases alone, not the world.
    static void CollectInterface(const Engine& engine, std::vector<UiEntry>& out, const Shifts& shifts = {}, int fromLayer = 0);

    // The focus ring as drawn: its box (the focused button's, in layout units of the canvas it is
    // drawn on, origin at the screen's centre, y up) and that canvas's reference size.
    struct Ring {
        Vector2 centre, half, referenceSize;
    };
    const std::optional<Ring>& FocusRing() const { return ring_; }
    // How many entries at the end of Ui() draw the ring (0 without one). Their images belong to no
    // scene object (HasObject() is false): they are nothing a tap could hit.
    std::size_t RingEntries() const { return ring_ ? ringBars_.size() : 0; }
    // The bands the ring is drawn with, outermost first, each as wide in layout units as its
    // member says and that far outside the button's box: dark, then amber, so that it shows on the
    // light panels and on the dark ones alike.
    static constexpr float kRingGap = 6.0f, kRingInner = 9.0f, kRingOuter = 4.0f;

    bool HasCamera() const { return hasCamera_; }
    Vector3 Eye() const { return eye_; }
    float OrthographicSize() const { return orthographicSize_; }
    Color Background() const { return background_; }
    bool ColorBlindLook() const { return colorBlindLook_; }
    const std::vector<Sprite>& Sprites() const { return sprites_; }
    const std::vector<UiEntry>& Ui() const { return ui_; }
    const Cells& Board() const { return cells_; }
    // Whether this list shows anything the previous one did not (true for the first).
    bool Changed() const { return changed_; }
    std::uint64_t Signature() const { return signature_; }
    // The signature of everything but the pixels of the sand's picture: two lists that share it
    // differ only inside the picture's changed box, when one was made from the other's picture.
    std::uint64_t SignatureAllButSand() const { return restSignature_; }
    // How many lists have been built: a painter that has drawn the list of build N and is asked to
    // draw N again draws nothing new.
    std::uint64_t Builds() const { return builds_; }
    // Which world this list holds: a new number whenever its sprites or its sand's picture may
    // differ from the last build's, drawn from one count for all lists (as the picture's version),
    // so that a painter may keep what it worked out from a list's world while this stays.
    std::uint64_t WorldVersion() const { return worldVersion_; }

private:
    struct InterfaceWalk;
    static void VisitInterface(InterfaceWalk& walk, const SceneObject& object, Vector2 position, Vector2 scale, float alpha, bool faded,
                               const UiCanvas* canvas, int layer);
    // The world's part: its sprites in order and the sand's picture, from the scene as it stands.
    void WalkWorld(const Engine& engine);
    static void MarkRead(const SceneObject& object);
    void Collect(const SceneObject& object, Vector3 position, Vector2 scale, float alpha);
    void AddSprite(const SpriteView& view, Vector3 position, Vector2 scale, float alpha, Shift::Shown shown);
    // This frame's interface, from `engine`, after what `ui_` holds from `first` on: only what is
    // drawn, with the look of `colorBlindLook`.
    void CollectUi(const Engine& engine, std::size_t first, bool colorBlindLook, int fromLayer);
    // The shift of `object` in `shifts` (sorted by object), or null.
    static const Shift* FindShift(const Shifts& shifts, const SceneObject& object);
    void SortWorld();
    void FindCells();
    void AddRing(const Engine& engine);
    void Finish();
    std::uint64_t SignWorld() const;
    std::uint64_t SignAllButSand() const;
    static void NewVersion(Cells& cells);
    static void NoPicture(Cells& cells);  // the sand is drawn as sprites this frame

    bool hasCamera_ = false;
    Vector3 eye_{};
    float orthographicSize_ = 1.0f;
    Color background_{};
    bool colorBlindLook_ = false;
    colorblind::PatternedPictures patterned_;
    std::vector<Sprite> sprites_, sorted_;
    std::vector<int> orders_;
    std::vector<std::size_t> starts_;  // while sorting: where each order's sprites go next
    std::vector<UiEntry> ui_;
    Shifts shifts_;  // while building: sorted by object
    Cells cells_;
    std::vector<std::uint32_t> fresh_;  // this frame's cells picture, before it is compared
    std::vector<std::pair<int, int>> cellOf_;  // while finding the cells: each grid sprite's column and row
    std::optional<Ring> ring_;
    std::array<UiImage, 8> ringBars_;  // the ring's panels: four sides of each band
    std::uint64_t signature_ = 0;
    std::uint64_t restSignature_ = 0;
    bool changed_ = true;
    std::uint64_t builds_ = 0;
    std::uint64_t worldVersion_ = 0;
    std::uint64_t worldSignature_ = 0;  // of the sprites and where the picture lies, as walked
    // What the world's last walk saw: while an engine's build finds the same, the world is kept.
    struct World {
        std::uint64_t engine = 0;   // Engine::Serial(); 0 none
        std::uint64_t changes = 0;  // Engine::WorldChanges()
        const Camera* camera = nullptr;
        bool colorBlindLook = false;
        bool shifted = false;  // drawn with shifts (a drag between two steps): walked again
    };
    World walked_;
    std::uint64_t sweptAt_ = 0;  // the build whose walk last swept the patterned pictures
};
