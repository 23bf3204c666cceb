/*
 * Gives the built game scene its sounds, colours, pictures and captions, and creates the screens
 * that are not there yet. DressGameScene drives the work: sounds first, then the world, then, if
 * the canvas object exists, the interface around the board and the screens. Objects are found by
 * name, and a missing one normally skips just its own dressing. Screens get their contents first
 * and are then handed to DressShownScreen or DressSlidingScreen, since those two set the drawing
 * layers of the children present at that moment.
 */
#include "scene/Looks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "Scripts/AdsManager.h"
#include "Scripts/Canvas.h"
#include "Scripts/IARManager.h"
#include "platform/Button.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/Sounds.h"
#include "platform/Audio.h"
#include "scene/Assets.h"
#include "scene/Pictures.h"
#include "scene/SceneKit.h"

using namespace scenekit;
using pictures::GameIcons;

namespace {

// One palette for the sand and the interface: warm paper, deep ink, and the sand colours as accents.
const Color kInk = Color::Hex(0x2B2D42);
// The second argument is the opacity, so this is the ink at 55 percent, used for captions that
// should stay behind the figures they name.
const Color kInkSoft = Color::Hex(0x2B2D42, 0.55f);
const Color kPaper = Color::Hex(0xFFF8EE);
const Color kWell = Color::Hex(0xF2E8D9);
const Color kTray = Color::Hex(0xEADFCD);
const Color kPanel = Color::Hex(0x3A3F5C);
const Color kPanelLight = Color::Hex(0x4A5075);
const Color kGo = Color::Hex(0x43B96E);
const Color kGold = Color::Hex(0xF6C945);
const Color kCoral = Color::Hex(0xE8505B);
const Color kSky = Color::Hex(0x3D7DD8);
const Color kDim = Color::Hex(0x1B1C2B, 0.55f);

// Interface layers: the playing screen, then a screen's dimmed backdrop, its card, its contents.
constexpr int kDimOrder = 10;
constexpr int kCardOrder = 11;
constexpr int kContentOrder = 12;
constexpr float kOffScreen = -1700.0f;  // layout units below the centre: a slid-out screen's rest

// Rises from 0 to 1 but runs past the end before settling: the curve peaks at about 1.07 near t =
// 0.61. Both ends are exact, since u = -1 gives 1 - 2.4 + 1.4 = 0 and u = 0 gives 1, so a clip
// built on it neither starts nor stops with a jump.
float EaseOutBack(float t) {
    const float c = 1.4f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}
// Starts slowly and speeds up: half way through the time it has covered 0.125 of the distance.
float EaseIn(float t) { return t * t * t; }

// Writes the loaded clip straight into the caller's field, replacing what it held. The file name
// is relative to the sounds folder.
void LoadSound(Scene& scene, AudioClipRef& slot, const std::string& file) {
    slot = scene.Audio().LoadClip(AssetPath("sounds/" + file));
}

// Fills the fields of the Sounds component one by one. Without that component the function leaves
// at once, and the three holders further down then get no clip or volume either.
void AssignSounds(Scene& scene) {
    SceneObject* o = scene.Find("soundsObject");
    Sounds* s = o ? o->GetComponent<Sounds>() : nullptr;
    if (!s) return;
    LoadSound(scene, s->sandThud, "sand_thud.wav");
    LoadSound(scene, s->swoosh, "swoosh.wav");
    LoadSound(scene, s->gameOverSound, "game_over.wav");
    LoadSound(scene, s->metallicTingSound, "metallic_ting.wav");
    LoadSound(scene, s->popSound, "pop.wav");
    LoadSound(scene, s->startIntroSound, "start_intro.wav");
    LoadSound(scene, s->reviveSound, "revive.wav");
    LoadSound(scene, s->unlockedSound, "unlocked.wav");
    LoadSound(scene, s->BombExplosionFX, "bomb_explosion.wav");
    LoadSound(scene, s->ButtonClickFX, "button_click.wav");
    LoadSound(scene, s->SpendGemsSound, "spend_gems.wav");
    LoadSound(scene, s->AdBreakSound, "ad_break.wav");
    // Index for index with the praise words of the score popup.
    static const char* const kPraise[10] = {"00_wow",     "01_great",  "02_excellent", "03_amazing",   "04_good",
                                            "05_awesome", "06_superb", "07_fantastic", "08_wonderful", "09_well_done"};
    // The list gets its full length before the loop, because the loop writes by index and does not
    // append. The length, the loop bound and the table of names have to change together.
    s->PraiseVoices.assign(10, nullptr);
    for (int i = 0; i < 10; ++i)
        LoadSound(scene, s->PraiseVoices[static_cast<std::size_t>(i)], std::string("praise_") + kPraise[i] + ".wav");
    if (auto* shared = o->GetComponent<AudioSource>()) shared->volume = 0.7f;
    for (int i = 0; i < 3; ++i) {
        SceneObject* holder = scene.Find("shapesHolder" + std::to_string(i));
        // A holder plays its pop through its own source, apart from the shared one above. A
        // missing holder or source is passed over without stopping the others.
        if (auto* src = holder ? holder->GetComponent<AudioSource>() : nullptr) {
            src->clip = scene.Audio().LoadClip(AssetPath("sounds/holder_pop.wav"));
            src->volume = 0.6f;
        }
    }
}

// A square box with no corner rounding that shows a picture. White, the default, leaves a coloured
// picture as painted, while the white pictures take their colour from this argument.
SceneObject& Icon(Scene& scene, SceneObject* parent, const std::string& name, Vector2 pos, float size, const PictureRef& pic,
                  Color color = kWhite) {
    return UiBox(scene, parent, name, pos, {size, size}, color, 0.0f, pic);
}

TextLabel& Label(Scene& scene, SceneObject* parent, const std::string& name, Vector2 pos, const std::string& text, float size,
                 Color color, bool bold = false, TextAlign align = TextAlign::Center) {
    // UiText takes no alignment, so it is set on the finished label. The label is returned so that
    // a caller can keep a pointer to it, as the menu does for its milestone text.
    TextLabel& l = UiText(scene, parent, name, pos, text, size, color, bold);
    l.align = align;
    return l;
}

// A rounded button with a caption, and an icon left of it when one is given.
SceneObject& PillButton(Scene& scene, SceneObject* parent, const std::string& name, Vector2 pos, Vector2 size, Color color,
                        const std::string& text, const PictureRef& icon = nullptr) {
    // A radius of half the height makes the ends half circles. Positions follow from the size: at
    // 520 by 110 the icon is 60.5 wide, centred 199.5 left of the middle, and the caption is 39.6
    // high and moved 30 to the right to make room. This is the look alone; a caller that wants
    // presses adds a Button to the returned object.
    SceneObject& b = UiBox(scene, parent, name, pos, size, color, size.y * 0.5f);
    const float textX = icon ? 30.0f : 0.0f;
    if (icon) Icon(scene, &b, name + "Icon", {-size.x * 0.5f + size.y * 0.55f, 0}, size.y * 0.55f, icon);
    Label(scene, &b, name + "Label", {textX, 0}, text, size.y * 0.36f, kPaper, true);
    return b;
}

SceneObject* Find(Scene& scene, const std::string& name) { return scene.Find(name); }

// Changes the pictures and labels on this one object and leaves its children as they were.
// Components of other kinds fail both casts and are passed over.
void SetOrder(SceneObject& o, int order) {
    for (const auto& c : o.Components()) {
        if (auto* img = dynamic_cast<UiImage*>(c.get())) img->drawOrder = order;
        if (auto* label = dynamic_cast<TextLabel*>(c.get())) label->drawOrder = order;
    }
}

// Puts the whole tree under the object on one layer, however deep, but not the object itself.
// Children added after the call keep the order they were made with, so call it once the contents
// are complete.
void SetOrderBelow(SceneObject& o, int order) {
    for (const auto& child : o.Children()) {
        SetOrder(*child, order);
        SetOrderBelow(*child, order);
    }
}

// A screen that appears and disappears by being shown and hidden: a dimmed backdrop, its card,
// and a short pop when its "SlideIn" plays.
void DressShownScreen(Scene& scene, SceneObject& screen, bool fullScreen = false) {
    // The backdrop is 1728 by 3072, 1.6 times the 1080 by 1920 layout, so it still covers the view
    // when the pop shrinks the screen to 0.92. A full screen gets an opaque paper backdrop in
    // place of the translucent dark one.
    SceneObject& dim = UiBox(scene, &screen, "Dim", {0, 0}, {1080 * 1.6f, 1920 * 1.6f}, fullScreen ? kPaper : kDim);
    // The order of these three calls matters. The backdrop is a child too, so the first call lifts
    // it to the content layer, and the last one has to bring it back down beneath the card.
    SetOrderBelow(screen, kContentOrder);
    SetOrder(screen, kCardOrder);
    SetOrder(dim, kDimOrder);
    // A screen without an Animation is still layered and dimmed, but gets no clips.
    if (auto* anim = screen.GetComponent<Animation>()) {
        anim->AddTrigger("SlideIn", Clip("SlideIn", 0.3f, true, [](SceneObject& o, float t) {
            // The scale goes from 0.92 to 1 with a slight overshoot to about 1.006. The fade is
            // quicker and is complete at t = 0.4, so the end of the pop is seen at full strength.
            const float s = 0.92f + 0.08f * EaseOutBack(t);
            o.SetLocalScale({s, s});
            o.SetAlpha(std::min(1.0f, t * 2.5f));
        }));
        anim->AddTrigger("SlideOut", Clip("SlideOut", 0.25f, true, [](SceneObject& o, float t) {
            o.SetAlpha(1.0f - t);
            if (t >= 1.0f) o.SetAlpha(1.0f);  // a shown screen that is hidden comes back whole
        }));
    }
}

// A screen that lives off-screen and is brought in by "SlideIn" and sent away by "SlideOut"; its
// backdrop stays put and fades while the card moves.
void DressSlidingScreen(Scene& scene, SceneObject& screen) {
    // The backdrop has to keep this name, because the place function below finds it again by name
    // whenever a clip moves the screen.
    SceneObject& dim = UiBox(scene, &screen, "Dim", {0, 0}, {1080 * 1.6f, 1920 * 1.6f}, kDim);
    SetOrderBelow(screen, kContentOrder);
    SetOrder(screen, kCardOrder);
    SetOrder(dim, kDimOrder);
    // The position at the time of dressing becomes the place the card returns to, so a screen must
    // be positioned before it is passed in. The value is copied into the clips, and moving the
    // screen later does not change it.
    const Vector3 rest = screen.LocalPosition();
    const auto place = [rest](SceneObject& o, float offset, float dimAlpha) {
        o.SetLocalPosition({rest.x, rest.y + offset, 0.0f});
        if (SceneObject* d = o.FindChild("Dim")) {
            // The backdrop is a child and would travel with the card. Moving it by the opposite
            // amount cancels that: with the card at offset -1700 it sits at +1700 inside the card,
            // which is the rest position on the layout.
            d->SetLocalPosition({0.0f, -offset, 0.0f});
            d->SetAlpha(dimAlpha);
        }
    };
    // The screen is parked below the view with a clear backdrop and then left active, so it is out
    // of sight by position and not by being hidden. A card 720 high parked here has its top edge
    // at -1340, well under the lower edge of the layout at -960.
    place(screen, kOffScreen, 0.0f);
    screen.SetActive(true);
    auto* anim = screen.GetComponent<Animation>();
    if (!anim) anim = &screen.AddComponent<Animation>();
    anim->AddTrigger("SlideIn", Clip("SlideIn", 0.45f, true, [place](SceneObject& o, float t) {
        // The card climbs from -1700 and the overshoot carries it about 120 units above its rest
        // before it settles. The backdrop reaches full strength at half time.
        place(o, kOffScreen * (1.0f - EaseOutBack(t)), std::min(1.0f, t * 2.0f));
    }));
    anim->AddTrigger("SlideOut", Clip("SlideOut", 0.35f, true, [place](SceneObject& o, float t) {
        // The exit begins gently: at half time the card is 212.5 units down and the backdrop is at
        // half strength. At the end both are back in the parked state, ready for the next entry.
        place(o, kOffScreen * EaseIn(t), 1.0f - t);
    }));
}

// Returns the screen of that name, or builds a hidden one with placeholder clips that have no
// motion. The made flag tells the caller whether to fill it; an existing screen is returned
// untouched, so its contents are not added twice. Cards narrower than 1080 get rounded corners,
// full-width ones square.
SceneObject& EnsureScreen(Scene& scene, SceneObject& canvasObj, const std::string& name, Vector2 size, Color color, bool& made) {
    made = false;
    if (SceneObject* o = scene.Find(name)) return *o;
    made = true;
    SceneObject& o = UiBox(scene, &canvasObj, name, {0, 0}, size, color, size.x >= 1080 ? 0.0f : 40.0f);
    auto& anim = o.AddComponent<Animation>();
    anim.AddTrigger("SlideIn", Clip("SlideIn", 0.3f, true));
    anim.AddTrigger("SlideOut", Clip("SlideOut", 0.3f, true));
    o.SetActive(false);
    return o;
}

// A rounded plate in the world made of three plain rectangles and four quarter discs: the plain
// parts take the renderer's fastest path, and only the small corners are pictures.
void Plate(Scene& scene, SceneObject* parent, const std::string& name, Vector2 centre, Vector2 size, float radius, Color color,
           int order) {
    const auto& icons = GameIcons();
    SceneObject& plate = scene.CreateObject(name, parent);
    plate.SetLocalPosition(centre);
    // The radius is held to half the shorter side, since a larger one would give the plain parts a
    // negative width or height.
    const float r = std::min({radius, size.x * 0.5f, size.y * 0.5f});
    // These are the centres of the side strips and corners, half a radius in from the edge. A 1.3
    // by 1.3 tray with radius 0.2 gets a body of 0.9 by 1.3, strips of 0.2 by 0.9 at 0.55 either
    // side, and corners of 0.2 at 0.55 both ways. The pieces meet without overlapping.
    const float hx = size.x * 0.5f - r * 0.5f, hy = size.y * 0.5f - r * 0.5f;
    Sprite(scene, &plate, "Body", {0, 0}, {size.x - 2 * r, size.y}, color, order);
    Sprite(scene, &plate, "Left", {-hx, 0}, {r, size.y - 2 * r}, color, order);
    Sprite(scene, &plate, "Right", {hx, 0}, {r, size.y - 2 * r}, color, order);
    // Top left, top right, bottom left, bottom right. The corner pictures are indexed in the same
    // order, so the two lists must stay in step or the round sides would face inward.
    const Vector3 at[4] = {{-hx, hy}, {hx, hy}, {-hx, -hy}, {hx, -hy}};
    for (int k = 0; k < 4; ++k)
        Sprite(scene, &plate, "Corner" + std::to_string(k), at[k], {r, r}, color, order, icons.corner[k]);
}

void DressWorld(Scene& scene) {
    const auto& icons = GameIcons();
    SceneObject* essentials = Find(scene, "GameplayEssentials");
    // This object is the parent of the plates, and without it the whole function stops, so the
    // walls, ceiling, bomb and blast keep their earlier looks as well.
    if (!essentials) return;
    // The well the sand falls into, and a tray under each holder.
    Plate(scene, essentials, "BoardBackdrop", {2.1f, 2.55f}, {4.3f, 5.2f}, 0.08f, kWell, 0);
    for (int i = 0; i < 3; ++i) {
        SceneObject* holder = Find(scene, "shapesHolder" + std::to_string(i));
        if (!holder) continue;
        // The tray takes over the holder's local position under a parent of its own choosing, so
        // the two line up as long as the holder's position is measured in that same space.
        const Vector3 p = holder->LocalPosition();
        Plate(scene, essentials, "HolderTray" + std::to_string(i), {p.x, p.y}, {1.3f, 1.3f}, 0.2f, kTray, 0);
    }

    SceneObject* wallObj = Find(scene, "WallAnim");
    for (const char* name : {"LeftWall", "RightWall"}) {
        SceneObject* wall = wallObj ? wallObj->FindChild(name) : nullptr;
        if (auto* v = wall ? wall->GetComponent<SpriteView>() : nullptr) v->color = kInk;
    }
    if (auto* anim = wallObj ? wallObj->GetComponent<Animation>() : nullptr) {
        // The walls light up in the cleared colour and cool back to ink.
        auto from = std::make_shared<std::array<Color, 2>>();
        // The starting colours sit in a shared array because they are read at the first sample of
        // the clip and needed again at the later ones.
        anim->AddTrigger("MatchEffect", Clip("MatchEffect", 0.6f, false, [from](SceneObject& o, float t) {
            SpriteView* views[2] = {nullptr, nullptr};
            if (SceneObject* l = o.FindChild("LeftWall")) views[0] = l->GetComponent<SpriteView>();
            if (SceneObject* r = o.FindChild("RightWall")) views[1] = r->GetComponent<SpriteView>();
            for (int k = 0; k < 2; ++k) {
                if (!views[k]) continue;
                Color& f = (*from)[static_cast<std::size_t>(k)];
                // Whatever colour a wall has at t = 0 counts as the cleared colour, so it has to
                // be set on the walls before the effect plays. The comparison is exact, and no
                // later sample reads it again.
                if (t == 0.0f) f = views[k]->color;
                // The colour holds for the first 35 percent and then moves evenly to ink. At t =
                // 0.675, for example, u is 0.325 / 0.65 = 0.5 and the wall is half way between the
                // two.
                const float u = t < 0.35f ? 0.0f : (t - 0.35f) / 0.65f;
                views[k]->color = {f.r + (kInk.r - f.r) * u, f.g + (kInk.g - f.g) * u, f.b + (kInk.b - f.b) * u, 1.0f};
                // The wall is 1.6 times its normal width during the hold, 0.16 in place of 0.1,
                // and then thins with the square of what is left: at u = 0.5 the factor is 1.15.
                // It ends at exactly 0.1 and the height never changes.
                const float s = 1.0f + 0.6f * (1.0f - u) * (t < 0.35f ? 1.0f : 1.0f - u);
                views[k]->size = {0.1f * s, 5.3f};
            }
        }));
    }

    if (SceneObject* ceiling = Find(scene, "GameOverCeilingAnim")) {
        if (auto* v = ceiling->GetComponent<SpriteView>()) {
            v->picture = icons.ceilingWarning;
            // The warning picture is painted in white, so the colour given here decides its hue.
            // The bomb and the blast below carry their own colours and are therefore set to white.
            v->color = kCoral;
        }
    }
    if (SceneObject* bomb = Find(scene, "InGameFallingBomb")) {
        if (auto* v = bomb->GetComponent<SpriteView>()) {
            v->picture = icons.bombSprite;
            v->color = kWhite;
            v->size = {0.45f, 0.45f};
        }
    }
    if (SceneObject* blast = Find(scene, "BombExplosionAnim")) {
        if (auto* v = blast->GetComponent<SpriteView>()) {
            v->picture = icons.explosion;
            v->color = kWhite;
        }
        auto* anim = blast->GetComponent<Animation>();
        if (!anim) anim = &blast->AddComponent<Animation>();
        anim->AddTrigger("Start", Clip("Start", 0.5f, false, [](SceneObject& o, float t) {
            // The blast grows fast and then slows, from 0.3 to 1.4 times its size, and has reached
            // 1.125 at half time. It stays opaque until t = 0.6 and fades over the rest, so it
            // vanishes while nearly at full size.
            const float s = 0.3f + 1.1f * (1.0f - (1.0f - t) * (1.0f - t));
            o.SetLocalScale({s, s});
            o.SetAlpha(t < 0.6f ? 1.0f : (1.0f - t) / 0.4f);
        }));
    }
}

void DressHud(Scene& scene, SceneObject& canvasObj, Canvas* canvas) {
    const auto& icons = GameIcons();
    if (SceneObject* g = Find(scene, "GameScore")) Label(scene, g, "GameScoreCaption", {0, 62}, "SCORE", 26, kInkSoft, true);
    if (SceneObject* h = Find(scene, "GameHighscoreHolder")) {
        Label(scene, h, "GameHighscoreCaption", {0, 58}, "BEST", 26, kInkSoft, true);
        Icon(scene, h, "GameHighscoreStar", {-62, 58}, 30, icons.star, kGold);
    }
    // Adds a picture to a button if that button exists. The default tint is paper, meant for the
    // white pictures; coloured ones such as the bomb and the gem must be given white.
    const auto iconOn = [&](const char* button, const PictureRef& pic, Vector2 pos, float size, Color color = kPaper) {
        if (SceneObject* b = Find(scene, button)) Icon(scene, b, std::string(button) + "Icon", pos, size, pic, color);
    };
    iconOn("HelpBtn", icons.help, {0, 0}, 78);
    iconOn("SettingsBtn", icons.settings, {0, 0}, 74);
    iconOn("BuyBombBtn", icons.bomb, {-48, 4}, 76, kWhite);
    iconOn("BuyBombBtn", icons.gem, {22, 0}, 34, kWhite);
    // The price here and the award below are fixed captions. They do not follow a value held
    // elsewhere, so a change of either amount has to be made here too.
    if (SceneObject* b = Find(scene, "BuyBombBtn")) Label(scene, b, "BuyBombCost", {64, 0}, "80", 38, kPaper, true);
    iconOn("GemAwardButton", icons.video, {-52, 0}, 64);
    if (SceneObject* b = Find(scene, "GemAwardButton")) {
        Label(scene, b, "GemAwardAmount", {28, 0}, "+50", 38, kPaper, true);
        Icon(scene, b, "GemAwardGem", {76, 0}, 30, icons.gem);
    }
    // The gem purse, between the two buttons that earn and spend gems.
    if (!Find(scene, "GemHolder")) {
        // The purse is built when the scene has none. The canvas keeps a reference it already had,
        // while the ads manager is pointed at the new purse in any case. With a purse already in
        // the scene neither reference is touched.
        SceneObject& purse = UiBox(scene, &canvasObj, "GemHolder", {0, -840}, {170, 84}, Color::Hex(0xFFFFFF, 0.7f), 42);
        Icon(scene, &purse, "GemHolderIcon", {-48, 0}, 52, icons.gem);
        Label(scene, &purse, "GemCountTxt", {18, 0}, "0", 40, kInk, true);
        if (canvas && !canvas->GemHolder) canvas->GemHolder = &purse;
        if (SceneObject* o = Find(scene, "AdsManager"); AdsManager* ads = o ? o->GetComponent<AdsManager>() : nullptr)
            ads->GemHolder = &purse;
    }
    // Popup text in the ink of the board, praise in gold with a darker twin for depth.
    if (auto* praise = Find(scene, "ComboPraiseTxt")) {
        if (auto* l = praise->GetComponent<TextLabel>()) l->color = Color::Hex(0xE0A100);
    }
    for (const char* bar : {"Normal_MilestoneProgressBar", "IPAD_MilestoneProgressBar"}) {
        SceneObject* b = Find(scene, bar);
        if (!b) continue;
        if (auto* track = b->GetComponent<UiImage>()) track->color = Color::Hex(0xE6DCCB);
    }
}

void DressScreens(Scene& scene, SceneObject& canvasObj, Canvas* canvas, PixelBoard* board) {
    const auto& icons = GameIcons();
    bool made = false;

    // Game over: title, the final score and the best one.
    if (SceneObject* s = Find(scene, "GameOverScreen")) {
        Label(scene, s, "GameOverTitle", {0, 330}, "GAME OVER", 84, kPaper, true);
        Label(scene, s, "GameOverScoreCaption", {0, 170}, "SCORE", 34, Color::Hex(0xFFF8EE, 0.65f), true);
        Icon(scene, s, "GameOverBestStar", {-70, -10}, 40, icons.star, kGold);
        Label(scene, s, "GameOverBestCaption", {10, -10}, "BEST", 34, Color::Hex(0xFFF8EE, 0.65f), true);
        // The button is looked up beneath this screen and not in the whole scene, so a button of
        // the same name elsewhere is not picked up. Its icon must be added before the dressing
        // call below, which sets its layer.
        if (SceneObject* b = s->FindChild("RestartBtn")) Icon(scene, b, "RestartBtnIcon", {-200, 0}, 70, icons.restart, kPaper);
        DressShownScreen(scene, *s);
    }
    if (SceneObject* s = Find(scene, "ReviveScreen")) {
        Icon(scene, s, "ReviveHeart", {0, 40}, 150, icons.restart, kGo);
        if (SceneObject* b = s->FindChild("ReviveWatchAdButton")) {
            Icon(scene, b, "ReviveWatchAdIcon", {-228, 0}, 56, icons.video, kPaper);
            // Moves the caption right to make room for the icon just placed at the left end of the
            // button.
            if (SceneObject* label = b->FindChild("ReviveWatchAdLabel")) label->SetLocalPosition(Vector2{30, 0});
        }
        DressShownScreen(scene, *s);
    }
    if (SceneObject* s = Find(scene, "ColorUnlockScreen")) {
        Label(scene, s, "ColorUnlockTitle", {0, 340}, "NEW SAND COLOUR!", 66, kGold, true);
        if (SceneObject* sand = s->FindChild("ColorUnlockSand")) Icon(scene, sand, "ColorUnlockShine", {-80, 80}, 90, icons.glow, kWhite);
        Label(scene, s, "ColorUnlockCaption", {0, -260}, "of players never get this far", 34, Color::Hex(0xFFF8EE, 0.7f));
        SceneObject& next = PillButton(scene, s, "ColorUnlockContinueBtn", {0, -370}, {520, 110}, kGo, "Continue  +10", icons.gem);
        // Without a canvas the button is still drawn but does nothing when pressed. The handler
        // name and the function have to name the same method, and the function holds a plain
        // pointer, so the canvas must live at least as long as the button.
        if (canvas) {
            auto& button = next.AddComponent<Button>();
            button.handler = "ColorUnlockScreenContinueButton";
            button.onPress = [canvas] { canvas->ColorUnlockScreenContinueButton(); };
        }
        DressSlidingScreen(scene, *s);
    }
    if (SceneObject* s = Find(scene, "ScoreReachedScreen")) {
        Icon(scene, s, "ScoreReachedStar", {0, 290}, 130, icons.star, kGold);
        Label(scene, s, "ScoreReachedTitle", {0, 190}, "MILESTONE!", 60, kPaper, true);
        Label(scene, s, "ScoreReachedCaption", {0, -260}, "of players never get this far", 34, Color::Hex(0xFFF8EE, 0.7f));
        SceneObject& next = PillButton(scene, s, "ScoreReachedContinueBtn", {0, -370}, {520, 110}, kGo, "Continue  +10", icons.gem);
        if (canvas) {
            auto& button = next.AddComponent<Button>();
            button.handler = "ScoreReachedScreenContinueButton";
            button.onPress = [canvas] { canvas->ScoreReachedScreenContinueButton(); };
        }
        DressSlidingScreen(scene, *s);
    }
    if (SceneObject* s = Find(scene, "AdBreakScreen")) {
        // Resized before dressing; the backdrop has its own fixed size and does not depend on the
        // card's.
        if (auto* img = s->GetComponent<UiImage>()) img->size = {860, 420};
        Icon(scene, s, "AdBreakIcon", {0, 90}, 120, icons.video, kGold);
        Label(scene, s, "AdBreakTitle", {0, -30}, "AD BREAK", 64, kPaper, true);
        Label(scene, s, "AdBreakText", {0, -110}, "A short ad, then 5 gems for you", 36, Color::Hex(0xFFF8EE, 0.75f));
        DressSlidingScreen(scene, *s);
    }
    if (SceneObject* s = Find(scene, "BombThrowScreen")) {
        if (auto* img = s->GetComponent<UiImage>()) {
            img->size = {860, 200};
            img->color = Color::Hex(0x2B2D42, 0.85f);
        }
        // This one is a banner above the centre, not a card. It is layered by hand and gets
        // neither a backdrop nor clips, so the board below it stays in view while the player picks
        // a spot.
        s->SetLocalPosition(Vector2{0, 640});
        Icon(scene, s, "BombThrowIcon", {-330, 0}, 110, icons.bomb);
        Label(scene, s, "BombThrowText", {50, 0}, "Tap the board to drop the bomb", 40, kPaper, true);
        SetOrderBelow(*s, kContentOrder);
        SetOrder(*s, kCardOrder);
    }

    // Screens whose behaviour comes later: built now so they look finished when they open.
    SceneObject& menu = EnsureScreen(scene, canvasObj, "MainMenuCanvas", {1080, 1920}, kPaper, made);
    if (made) {
        // Listed from top to bottom but laid from the bottom up, hence the index 5 - i. The first
        // stripe is centred at -920 and the sixth at -520, so together they fill the lowest 480
        // units of the screen.
        static const unsigned kStripes[6] = {0xE8505B, 0x3D7DD8, 0x43B96E, 0xF6C945, 0xF27BBD, 0x38D0E0};
        for (int i = 0; i < 6; ++i)
            UiBox(scene, &menu, "MenuSand" + std::to_string(i), {0, -960.0f + 40.0f + 80.0f * static_cast<float>(i)},
                  {1080, 80}, Color::Hex(kStripes[5 - i]), 0.0f);
        Label(scene, &menu, "MenuTitle", {0, 520}, "GRAINLINE", 132, kInk, true);
        Label(scene, &menu, "MenuSubtitle", {0, 410}, "drop the sand, clear the colours", 40, kInkSoft);
        Icon(scene, &menu, "MenuStar", {-120, 160}, 52, icons.star, kGold);
        Label(scene, &menu, "MenuBestCaption", {20, 160}, "BEST", 40, kInkSoft, true);
        Label(scene, &menu, "MenuHighscoreTxt", {0, 80}, "0", 72, kInk, true);
        TextLabel& milestone = Label(scene, &menu, "MenuCurrentMilestoneTxt", {0, -20}, "", 36, kInkSoft);
        // References on the canvas are filled in when they are still empty, so one that was set
        // earlier wins over the label made here.
        if (canvas && !canvas->MenuCurrentMilestoneTxt) canvas->MenuCurrentMilestoneTxt = &milestone;
        PillButton(scene, &menu, "PlayBtn", {0, -220}, {480, 150}, kGo, "PLAY", icons.play);
        if (canvas && !canvas->MainMenuCanvas) canvas->MainMenuCanvas = &menu;
    }
    // Runs for an existing menu as well as a new one, since the backdrop, layers and clips are
    // needed either way.
    DressShownScreen(scene, menu, true);

    SceneObject& tutorial = EnsureScreen(scene, canvasObj, "TutorialObject", {940, 1300}, kPanel, made);
    if (made) {
        Label(scene, &tutorial, "Title", {0, 540}, "HOW TO PLAY", 72, kPaper, true);
        SceneObject& steps = scene.CreateObject("Instructions", &tutorial);
        const char* lines[3] = {"Drag a shape from a holder\nonto the board.", "Sand of one colour that reaches\nfrom wall to wall clears.",
                                "Chain clears for combos.\nKeep the top of the board free!"};
        for (int i = 0; i < 3; ++i) {
            // The three steps sit at 330, 100 and -130. A badge ends at x = -325 and its text
            // starts at -300, which leaves a gap of 25.
            const float y = 330.0f - 230.0f * static_cast<float>(i);
            SceneObject& badge = UiBox(scene, &steps, "Step" + std::to_string(i), {-370, y}, {90, 90},
                                       Color::Hex(i == 0 ? 0xE8505B : i == 1 ? 0x3D7DD8 : 0x43B96E), 45);
            Label(scene, &badge, "StepNumber", {0, 0}, std::to_string(i + 1), 48, kPaper, true);
            Label(scene, &steps, "StepText" + std::to_string(i), {-300, y}, lines[i], 38, kPaper, false, TextAlign::Left);
        }
        SceneObject& cont = PillButton(scene, &tutorial, "TutorialContinueBtn", {0, -520}, {460, 130}, kGo, "CONTINUE");
        // Starts hidden. The canvas reference stored below is the handle through which it can be
        // shown.
        cont.SetActive(false);
        if (canvas && !canvas->TutorialObject) canvas->TutorialObject = &tutorial;
        if (canvas && !canvas->TutorialContinueBtn) canvas->TutorialContinueBtn = &cont;
    }
    DressShownScreen(scene, tutorial);

    SceneObject& settings = EnsureScreen(scene, canvasObj, "SettingsScreen", {860, 1000}, kPanel, made);
    if (made) {
        Label(scene, &settings, "SettingsTitle", {0, 400}, "SETTINGS", 72, kPaper, true);
        const auto row = [&](const std::string& name, float y, const PictureRef& on, const std::string& text) {
            SceneObject& r = UiBox(scene, &settings, name, {0, y}, {720, 140}, kPanelLight, 30);
            Icon(scene, &r, name + "Icon", {-280, 0}, 84, on, kPaper);
            Label(scene, &r, name + "Label", {-200, 0}, text, 44, kPaper, true, TextAlign::Left);
            // The switch is drawn in its on state: green, with the knob to the right. The knob's
            // edge is at 34 + 30 = 64 of 70, a margin of 6 that matches the 6 above and below it.
            SceneObject& sw = UiBox(scene, &r, name + "Switch", {250, 0}, {140, 72}, kGo, 36);
            UiBox(scene, &sw, "Knob", {34, 0}, {60, 60}, kPaper, 30);
        };
        row("SoundRow", 200, icons.sound, "Sound");
        row("VibrationRow", 30, icons.vibration, "Vibration");
        PillButton(scene, &settings, "HomeBtn", {-190, -190}, {330, 120}, kSky, "Home", icons.home);
        PillButton(scene, &settings, "SettingsRestartBtn", {190, -190}, {330, 120}, kCoral, "Restart", icons.restart);
        SceneObject& close = UiBox(scene, &settings, "SettingsCloseBtn", {0, -380}, {120, 120}, kPanelLight, 60);
        Icon(scene, &close, "SettingsCloseIcon", {0, 0}, 70, icons.close, kPaper);
        if (canvas && !canvas->SettingsScreen) canvas->SettingsScreen = &settings;
    }
    DressShownScreen(scene, settings);

    SceneObject& review = EnsureScreen(scene, canvasObj, "InGameReviewScreen", {860, 720}, kPanel, made);
    if (made) {
        Label(scene, &review, "ReviewTitle", {0, 250}, "ENJOYING GRAINLINE?", 56, kPaper, true);
        for (int i = 0; i < 5; ++i)
            Icon(scene, &review, "ReviewStar" + std::to_string(i), {-240.0f + 120.0f * static_cast<float>(i), 100}, 100, icons.star, kGold);
        Label(scene, &review, "ReviewText", {0, -30}, "A rating helps other players find us", 36, Color::Hex(0xFFF8EE, 0.75f));
        SceneObject& rate = PillButton(scene, &review, "ReviewRateBtn", {150, -220}, {300, 110}, kGo, "Rate", icons.star);
        SceneObject& later = PillButton(scene, &review, "ReviewLaterBtn", {-190, -220}, {240, 110}, kPanelLight, "Later");
        // Inside the made branch, so a review screen found in the scene is left alone. This call
        // also activates the new screen that EnsureScreen had hidden, and parks it below the view
        // instead.
        DressSlidingScreen(scene, review);
        // The manager needs the screen to control it, and the two buttons need the manager to act
        // on. If it is missing, the card is still built but its buttons have no handlers.
        if (SceneObject* o = Find(scene, "IARManager"); IARManager* iar = o ? o->GetComponent<IARManager>() : nullptr) {
            iar->InGameReviewScreen = &review;
            auto& rateButton = rate.AddComponent<Button>();
            rateButton.handler = "RateButton";
            rateButton.onPress = [iar] { iar->RateButton(); };
            auto& laterButton = later.AddComponent<Button>();
            laterButton.handler = "LaterButton";
            laterButton.onPress = [iar] { iar->LaterButton(); };
        }
    }
    (void)board;
}

}  // namespace

// Meant to run once for a scene. Most captions, icons and backdrops are added without looking for
// earlier ones, so a second call would stack duplicates on the first set.
void DressGameScene(Scene& scene) {
    AssignSounds(scene);
    DressWorld(scene);
    SceneObject* canvasObj = Find(scene, "InGameCanvas");
    // Sounds and world do not depend on the canvas and are finished by now; everything from here
    // on is attached to it or refers to it.
    if (!canvasObj) return;
    Canvas* canvas = canvasObj->GetComponent<Canvas>();
    SceneObject* boardObj = Find(scene, "PixelBoard");
    PixelBoard* board = boardObj ? boardObj->GetComponent<PixelBoard>() : nullptr;
    DressHud(scene, *canvasObj, canvas);
    DressScreens(scene, *canvasObj, canvas, board);
}
