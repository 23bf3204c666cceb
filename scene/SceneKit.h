// Small builders for the scene: the game's colours and interface layers, world sprites and plates,
// UI boxes, labels, icons and buttons, and common animation clips.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

namespace scenekit {

// One palette for the sand and the interface: warm paper, deep ink, and the sand colours as accents.
inline constexpr Color kInk = Color::Hex(0x2B2D42);
inline constexpr Color kInkSoft = Color::Hex(0x2B2D42, 0.55f);
inline constexpr Color kPaper = Color::Hex(0xFFF8EE);
inline constexpr Color kPaperSoft = Color::Hex(0xFFF8EE, 0.65f);   // captions on a panel
inline constexpr Color kPaperFaint = Color::Hex(0xFFF8EE, 0.7f);   // small print on a panel
inline constexpr Color kPaperMuted = Color::Hex(0xFFF8EE, 0.75f);  // body text on a panel
inline constexpr Color kWell = Color::Hex(0xF2E8D9);
inline constexpr Color kTray = Color::Hex(0xEADFCD);
inline constexpr Color kPanel = Color::Hex(0x3A3F5C);
inline constexpr Color kPanelLight = Color::Hex(0x4A5075);
inline constexpr Color kGo = Color::Hex(0x43B96E);
inline constexpr Color kGold = Color::Hex(0xF6C945);
inline constexpr Color kCoral = Color::Hex(0xE8505B);
inline constexpr Color kSky = Color::Hex(0x3D7DD8);
inline constexpr Color kDim = Color::Hex(0x1B1C2B, 0.55f);

// Interface layers: the playing screen, then a screen's dimmed backdrop, its card, its contents.
inline constexpr int kHudOrder = 0;
inline constexpr int kDimOrder = 10;
inline constexpr int kCardOrder = 11;
inline constexpr int kContentOrder = 12;

// The least width and height, in layout units, of anything a finger presses: a button and where it
// takes taps are one box, drawn. On a phone 412 CSS pixels wide the 1080-unit canvas draws 128 units
// as 48.8 pixels, a fingertip's 48 with a little to spare.
inline constexpr float kFingerSize = 128.0f;

// The sand palette: colour numbers 0 to 6; 3 to 6 are yellow, pink, cyan and orange.
std::vector<Color> Palette();
// The sand palette of the colour-blind look, number for number: every pair stays clearly apart
// under protanopia, deuteranopia and tritanopia as well as in full colour.
std::vector<Color> ColorBlindPalette();

// A world object with a sprite view.
SpriteView& Sprite(Scene& scene, SceneObject* parent, const std::string& name, Vector3 position, Vector2 size,
                   Color color, int drawOrder, PictureRef picture = nullptr);
// A rounded plate in the world made of three plain rectangles and four quarter discs: the plain
// parts take the renderer's fastest path, and only the small corners are pictures.
SceneObject& Plate(Scene& scene, SceneObject* parent, const std::string& name, Vector2 centre, Vector2 size, float radius,
                   Color color, int drawOrder);

// Makes interface objects on one layer: every image and label it makes draws at `order`.
struct Ui {
    Scene& scene;
    int order = kHudOrder;

    // The same maker on another layer.
    Ui Layer(int drawOrder) const { return {scene, drawOrder}; }

    // An object with an image (a rounded panel when `picture` is null) at a layout position.
    SceneObject& Box(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                     float cornerRadius = 0.0f, PictureRef picture = nullptr) const;
    // An object with a text label.
    TextLabel& Text(SceneObject* parent, const std::string& name, Vector2 position, const std::string& text,
                    float fontSize, Color color, bool bold = false, TextAlign align = TextAlign::Center) const;
    // A square picture, tinted with `color`.
    SceneObject& Icon(SceneObject* parent, const std::string& name, Vector2 position, float size, const PictureRef& picture,
                      Color color = kWhite) const;
    // A rounded button with a caption ("<name>Label"), and an icon ("<name>Icon") left of it when one is given.
    // The caption and the icon are drawn for a pill `face` high (0: as high as the pill), so that a pill
    // grown taller for a finger keeps the caption and icon it had.
    SceneObject& Pill(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                      const std::string& text, const PictureRef& icon = nullptr, float face = 0.0f) const;
};

// Makes `o` a button: a tap on it (or a scripted press) calls `onPress`, bound by handler name.
void BindButton(SceneObject& o, std::string handler, std::function<void()> onPress);

// A clip that runs `length` seconds of the given clock, posing its object with `sample` (or doing
// nothing) and leaving its state at the end.
AnimationClipRef Clip(std::string name, float length, ClipTime time, std::function<void(SceneObject&, float)> sample = {});

}  // namespace scenekit
