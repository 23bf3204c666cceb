#include "engine/DrawList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/UiLayout.h"

namespace {

// The sand is worth a picture of its own from this many grains on.
constexpr std::size_t kFewestCells = 64;
// and while its picture stays this small (a board is a few ten thousand cells).
constexpr std::size_t kLargestPicture = std::size_t{1} << 20;

// FNV-1a over bytes, then mixed: one 64-bit signature of everything a frame draws.
struct Signer {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// std::round (halves away from zero) without a library call: it runs twice for every grain.
float RoundNear(float v) {
    if (!(std::fabs(v) < 4194304.0f)) return std::round(v);  // whole already, or not a number
    const float t = static_cast<float>(static_cast<int>(v));  // toward zero, exact here
    const float d = v - t;
    return d >= 0.5f ? t + 1.0f : d <= -0.5f ? t - 1.0f : t;
}

// The one count that every list's sand pictures take their versions from.
std::atomic<std::uint64_t> g_lastCellsVersion{0};
// and the one their worlds take theirs from.
std::atomic<std::uint64_t> g_lastWorldVersion{0};

}  // namespace

void DrawList::NewVersion(Cells& cells) {
    cells.previous = cells.version;
    cells.version = ++g_lastCellsVersion;
}

void DrawList::NoPicture(Cells& cells) {
    if (!cells.present) return;
    cells.present = false;
    cells.pixels.clear();
    cells.cols = cells.rows = 0;
    NewVersion(cells);
}

void DrawList::Build(const Engine& engine, Shifts shifts) {
    ++builds_;
    shifts_ = std::move(shifts);
    std::sort(shifts_.begin(), shifts_.end(), [](const Shift& a, const Shift& b) { return std::less<const SceneObject*>{}(a.object, b.object); });
    ui_.clear();
    colorBlindLook_ = engine.ColorBlindLook();
    const Camera* camera = engine.MainCamera();
    hasCamera_ = camera != nullptr;
    background_ = camera ? camera->background : Color{0.1f, 0.1f, 0.12f, 1.0f};
    eye_ = camera ? camera->Object().WorldPosition() : Vector3{};
    orthographicSize_ = camera ? camera->orthographicSize : 1.0f;

    // The world as the last walk found it, while nothing that walk read has changed since (the
    // camera's place, size and background are not the world's: they are read above every time).
    const World seen{engine.Serial(), engine.WorldChanges(), camera, colorBlindLook_, !shifts_.empty()};
    if (seen.shifted || walked_.shifted || seen.engine != walked_.engine || seen.changes != walked_.changes ||
        seen.camera != walked_.camera || seen.colorBlindLook != walked_.colorBlindLook) {
        WalkWorld(engine);
        walked_ = seen;
    } else {
        // The same picture, which this frame changed nowhere (as FindCells leaves an unchanged one).
        Cells& c = cells_;
        c.changedX0 = c.changedY0 = c.changedX1 = c.changedY1 = 0;
        c.previous = c.version;
    }
    CollectUi(engine, 0, colorBlindLook_, 0);
    shifts_.clear();
    AddRing(engine);
    Finish();
}

void DrawList::WalkWorld(const Engine& engine) {
    sprites_.clear();
    // Only here, with no sprite left pointing into the store: a kept world's sprites may point at
    // its patterned pictures.
    if (builds_ - sweptAt_ >= 60) {
        patterned_.Sweep();
        sweptAt_ = builds_;
    }
    worldVersion_ = ++g_lastWorldVersion;
    if (hasCamera_) {  // no camera, no world
        for (const auto& root : engine.Roots()) {
            MarkRead(*root);
            if (root->ActiveSelf() && !root->IsDestroyed()) Collect(*root, {}, {1.0f, 1.0f}, 1.0f);
        }
        SortWorld();
    }
    FindCells();
    worldSignature_ = SignWorld();
}

void DrawList::BuildOver(const DrawList& under, const Engine& engine, int fromLayer) {
    ++builds_;
    hasCamera_ = under.hasCamera_;
    eye_ = under.eye_;
    orthographicSize_ = under.orthographicSize_;
    background_ = under.background_;
    colorBlindLook_ = under.colorBlindLook_;
    // The same world number is the same sprites and picture: copied only when it is new.
    if (worldVersion_ != under.worldVersion_) {
        sprites_ = under.sprites_;
        cells_ = under.cells_;
        worldVersion_ = under.worldVersion_;
        worldSignature_ = under.worldSignature_;
    } else {
        cells_.previous = under.cells_.previous;
        cells_.changedX0 = under.cells_.changedX0;
        cells_.changedY0 = under.cells_.changedY0;
        cells_.changedX1 = under.cells_.changedX1;
        cells_.changedY1 = under.cells_.changedY1;
    }
    walked_ = {};  // this world is another list's: the next Build walks its own
    ui_ = under.ui_;
    if (builds_ % 60 == 0) patterned_.Sweep();
    // The controls come after everything under them, whatever layers the played scene uses.
    CollectUi(engine, ui_.size(), engine.ColorBlindLook(), std::max(fromLayer, 1));
    AddRing(engine);
    Finish();
}

void DrawList::CollectUi(const Engine& engine, std::size_t first, bool colorBlindLook, int fromLayer) {
    CollectInterface(engine, ui_, shifts_, fromLayer);
    const auto from = ui_.begin() + static_cast<std::ptrdiff_t>(first);
    ui_.erase(std::remove_if(from, ui_.end(), [](const UiEntry& e) { return !e.drawn; }), ui_.end());
    for (auto it = ui_.begin() + static_cast<std::ptrdiff_t>(first); it != ui_.end(); ++it) {
        if (!it->image) continue;
        const colorblind::Look look = colorblind::LookOf(*it->image, colorBlindLook, patterned_);
        it->picture = look.picture;
        it->color = look.color;
    }
}

struct DrawList::InterfaceWalk {
    std::vector<UiEntry>& out;
    const Shifts& shifts;  // sorted by object
    int fromLayer;
    int sequence = 0;
};

void DrawList::CollectInterface(const Engine& engine, std::vector<UiEntry>& out, const Shifts& shifts, int fromLayer) {
    const void* const canvasKey = TypeKeyOf<UiCanvas>();
    const auto hasCanvas = [canvasKey](const SceneObject& o) {
        for (const auto& c : o.Components())
            if (c->TypeKey() == canvasKey) return true;
        return false;
    };
    InterfaceWalk walk{out, shifts, fromLayer};
    const std::size_t first = out.size();
    // Each canvas's subtree as the whole scene's walk would reach it: what lies above a canvas
    // counts only by its scale, its fade and the overlay it opens (a canvas lays its subtree out
    // from its own centre), and a canvas inside another is reached through that one.
    constexpr std::size_t kDepth = 16;
    const SceneObject* chain[kDepth];
    for (const SceneObject* canvas : engine.Canvases()) {
        // Whatever is read here is marked, live or not: showing it again changes the interface.
        canvas->marks_ |= SceneObject::kInInterface;
        if (!canvas->ActiveSelf() || canvas->IsDestroyed()) continue;
        std::size_t depth = 0;
        bool live = true, deep = false;
        for (const SceneObject* o = canvas->Parent(); o && live; o = o->Parent()) {
            o->marks_ |= SceneObject::kInInterface;
            live = o->ActiveSelf() && !o->IsDestroyed() && !hasCanvas(*o);
            if (depth < kDepth) chain[depth++] = o;
            else deep = true;
        }
        if (!live) continue;
        std::vector<const SceneObject*> longChain;
        if (deep) {
            for (const SceneObject* o = canvas->Parent(); o; o = o->Parent()) longChain.push_back(o);
            depth = longChain.size();
        }
        const auto at = [&](std::size_t i) { return deep ? longChain[i] : chain[i]; };
        Vector2 scale{1.0f, 1.0f};
        float alpha = 1.0f;
        bool faded = false;
        int layer = 0;
        for (std::size_t i = depth; i-- > 0;) {  // from the root down, as the scene's walk multiplies
            const SceneObject& o = *at(i);
            layer = std::max(layer, o.OverlayLayer());
            scale = {scale.x * o.LocalScale().x, scale.y * o.LocalScale().y};
            alpha *= o.Alpha();
            faded = faded || alpha <= 0.0f;
        }
        VisitInterface(walk, *canvas, {}, scale, alpha, faded, nullptr, layer);
    }
    // Scene order breaks ties, so a plain sort is stable and needs no scratch memory.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const UiEntry& a, const UiEntry& b) {
        if (a.canvasOrder != b.canvasOrder) return a.canvasOrder < b.canvasOrder;
        if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
        return a.sequence < b.sequence;
    });
}

void DrawList::VisitInterface(InterfaceWalk& walk, const SceneObject& object, Vector2 position, Vector2 scale, float alpha, bool faded,
                              const UiCanvas* canvas, int layer) {
    object.marks_ |= SceneObject::kInInterface;
    position = position + object.LocalPosition().xy();
    if (const Shift* shift = FindShift(walk.shifts, object)) position = position + shift->by;
    layer = std::max(layer, object.OverlayLayer());
    const Vector2 ls = object.LocalScale();
    scale = {scale.x * ls.x, scale.y * ls.y};
    alpha *= object.Alpha();
    faded = faded || alpha <= 0.0f;  // faded out, children included

    static const void* const kImage = TypeKeyOf<UiImage>();
    static const void* const kLabel = TypeKeyOf<TextLabel>();
    static const void* const kCanvas = TypeKeyOf<UiCanvas>();
    static const void* const kButton = TypeKeyOf<Button>();
    Button* button = nullptr;
    for (const auto& c : object.Components()) {
        if (c->TypeKey() == kCanvas) {
            canvas = static_cast<const UiCanvas*>(c.get());
            position = {};  // layout positions count from the canvas's own centre
        } else if (c->TypeKey() == kButton && !button) {
            button = static_cast<Button*>(c.get());
        }
    }
    if (canvas && layer >= walk.fromLayer) {
        for (const auto& c : object.Components()) {
            if (c->TypeKey() == kImage) {
                const auto& img = *static_cast<const UiImage*>(c.get());
                walk.out.push_back({UiSortKey(layer, canvas->sortOrder), img.drawOrder, walk.sequence++, &img, nullptr, position, scale, alpha,
                                    canvas->referenceSize, &img.picture, img.color, button, layer, !faded && img.shown});
                button = nullptr;  // the first image is the button's face
            } else if (c->TypeKey() == kLabel) {
                const auto& label = *static_cast<const TextLabel*>(c.get());
                walk.out.push_back({UiSortKey(layer, canvas->sortOrder), label.drawOrder, walk.sequence++, nullptr, &label, position, scale,
                                    alpha, canvas->referenceSize, nullptr, kWhite, nullptr, layer,
                                    !faded && label.shown && !label.text.empty()});
            }
        }
    }
    for (const auto& child : object.Children()) {
        child->marks_ |= SceneObject::kInInterface;  // read, shown or hidden: showing it changes the interface
        if (child->IsDestroyed()) continue;
        const Shift* forced = child->ActiveSelf() ? nullptr : FindShift(walk.shifts, *child);  // an inactive one shown this frame
        if (child->ActiveSelf() || (forced && forced->shown == Shift::Shown::Shown))
            VisitInterface(walk, *child, position, scale, alpha, faded, canvas, layer);
    }
}

void DrawList::AddRing(const Engine& engine) {
    ring_.reset();
    const ButtonFocus& focus = engine.Keyboard().Focus();
    const Button* button = focus.Focused();
    const auto box = focus.RingBox();
    if (!button || !box) return;
    const UiCanvas* canvas = nullptr;
    for (const SceneObject* o = &button->Object(); o && !canvas; o = o->Parent()) canvas = o->GetComponent<UiCanvas>();
    if (!canvas) return;
    // Back from the game screen's pixels to the canvas's layout units, which each painter fits to
    // its own output as it fits the button itself.
    const Screen& screen = engine.GetScreen();
    const CanvasFit fit = CanvasFit::Of(canvas->referenceSize, static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    if (!(fit.pixelsPerUnit > 0.0f)) return;
    const float u = fit.pixelsPerUnit;
    const Ring ring{{(box->centre.x - fit.centreX) / u, (fit.centreY - box->centre.y) / u}, {box->half.x / u, box->half.y / u},
                    canvas->referenceSize};
    ring_ = ring;
    struct Band {
        float outside, width;
        Color color;
    };
    const Band bands[2] = {{kRingGap + kRingInner + kRingOuter, kRingOuter, {0.106f, 0.114f, 0.169f, 1.0f}},
                           {kRingGap + kRingInner, kRingInner, {0.957f, 0.714f, 0.247f, 1.0f}}};
    std::size_t bar = 0;
    for (const Band& band : bands) {
        const float hw = ring.half.x + band.outside, hh = ring.half.y + band.outside, w = band.width;
        // Top and bottom span the whole width; the sides fit between them.
        const std::pair<Vector2, Vector2> sides[4] = {{{0.0f, hh - 0.5f * w}, {2.0f * hw, w}},
                                                       {{0.0f, -hh + 0.5f * w}, {2.0f * hw, w}},
                                                       {{-hw + 0.5f * w, 0.0f}, {w, 2.0f * hh - 2.0f * w}},
                                                       {{hw - 0.5f * w, 0.0f}, {w, 2.0f * hh - 2.0f * w}}};
        for (const auto& [at, size] : sides) {
            UiImage& image = ringBars_[bar++];
            image.size = size;
            image.color = band.color;
            image.cornerRadius = 0.0f;
            ui_.push_back({ui_.empty() ? 0 : ui_.back().canvasOrder, 0, static_cast<int>(ui_.size()), &image, nullptr, ring.centre + at,
                           {1.0f, 1.0f}, 1.0f, ring.referenceSize, nullptr, band.color, nullptr, ui_.empty() ? 0 : ui_.back().layer, true});
        }
    }
}

void DrawList::Finish() {
    restSignature_ = SignAllButSand();
    Signer s;
    s.h = restSignature_;
    s.Value(cells_.version);
    changed_ = builds_ == 1 || s.h != signature_;
    signature_ = s.h;
}

void DrawList::MarkRead(const SceneObject& object) {
    // Written only when it changes: most of a board's grains keep theirs from walk to walk, and
    // their memory then stays clean.
    if (!(object.marks_ & SceneObject::kInWorld)) object.marks_ |= SceneObject::kInWorld;
}

void DrawList::Collect(const SceneObject& object, Vector3 position, Vector2 scale, float alpha) {
    MarkRead(object);
    position = position + object.LocalPosition();
    const Shift* shift = FindShift(shifts_, object);
    if (shift) {
        position.x += shift->by.x;
        position.y += shift->by.y;
    }
    const Shift::Shown shown = shift ? shift->shown : Shift::Shown::AsItIs;
    const Vector2 ls = object.LocalScale();
    scale = {scale.x * ls.x, scale.y * ls.y};
    alpha *= object.Alpha();

    static const void* const kSprite = TypeKeyOf<SpriteView>();
    static const void* const kCanvas = TypeKeyOf<UiCanvas>();

    // The type keys come from the object itself; a component is read only when it is drawn.
    const std::size_t count = object.Components().size();
    for (std::size_t i = 0; i < count; ++i)
        if (object.ComponentKey(i) == kCanvas) return;  // a canvas's subtree is the interface's (CollectInterface)
    if (alpha <= 0.0f) return;  // faded out, children included
    for (std::size_t i = 0; i < count; ++i)
        if (object.ComponentKey(i) == kSprite) AddSprite(*static_cast<const SpriteView*>(object.ComponentAt(i)), position, scale, alpha, shown);
    // A board's thousands of grains are scattered over the heap: asking early for the next few
    // objects (all of what the pass reads of them) and, a little later, for their first component
    // hides most of the wait for them.
    const auto& children = object.Children();
    constexpr std::size_t kAhead = 16, kComponentAhead = 8;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i + kAhead < children.size()) {
            const char* ahead = reinterpret_cast<const char*>(children[i + kAhead].get());
            for (std::size_t line = 0; line < sizeof(SceneObject); line += 64) __builtin_prefetch(ahead + line);
        }
        if (i + kComponentAhead < children.size()) {
            const SceneObject& soon = *children[i + kComponentAhead];
            if (!soon.Components().empty()) __builtin_prefetch(soon.ComponentAt(0));
        }
        const SceneObject& child = *children[i];
        if (child.IsDestroyed()) continue;
        MarkRead(child);  // read, shown or hidden: showing it changes the world
        if (!child.ActiveSelf()) {
            const Shift* forced = FindShift(shifts_, child);  // an inactive one shown this frame
            if (forced && forced->shown == Shift::Shown::Shown) Collect(child, position, scale, alpha);
            continue;
        }
        // A world object of one sprite and no children (a grain, as most objects are) is drawn
        // here, as Collect would draw it, without a call of its own.
        if (shifts_.empty() && child.Children().empty() && child.Components().size() == 1 && child.ComponentKey(0) == kSprite) {
            const Vector2 cs = child.LocalScale();
            const float a = alpha * child.Alpha();
            if (a > 0.0f)
                AddSprite(*static_cast<const SpriteView*>(child.ComponentAt(0)), position + child.LocalPosition(),
                          {scale.x * cs.x, scale.y * cs.y}, a, Shift::Shown::AsItIs);
            continue;
        }
        Collect(child, position, scale, alpha);
    }
}

void DrawList::AddSprite(const SpriteView& v, Vector3 position, Vector2 scale, float alpha, Shift::Shown shown) {
    if (shown == Shift::Shown::Hidden || (shown == Shift::Shown::AsItIs && !v.Shown())) return;
    if (!v.GetPicture() && !v.SolidWhenEmpty()) return;
    const Vector2 size = v.Size();
    const float hw = 0.5f * size.x * scale.x;
    const float hh = 0.5f * size.y * scale.y;
    const colorblind::Look look = colorblind::LookOf(v, position.xy(), colorBlindLook_, patterned_);
    sprites_.push_back({v.DrawOrder(), look.picture, position.x - hw, position.y - hh, position.x + hw, position.y + hh,
                        ToRgba8(look.color, alpha), false});
}

const DrawList::Shift* DrawList::FindShift(const Shifts& shifts, const SceneObject& object) {
    if (shifts.empty()) return nullptr;
    const auto it = std::lower_bound(shifts.begin(), shifts.end(), &object, [](const Shift& entry, const SceneObject* o) {
        return std::less<const SceneObject*>{}(entry.object, o);
    });
    return it != shifts.end() && it->object == &object ? &*it : nullptr;
}

void DrawList::SortWorld() {
    // Draw order first, then scene order. A scene has a handful of draw orders, so one pass per
    // order beats sorting thousands of grains.
    if (std::is_sorted(sprites_.begin(), sprites_.end(), [](const Sprite& a, const Sprite& b) { return a.drawOrder < b.drawOrder; }))
        return;
    // Counted, then each sprite copied once to its place: stable, and two passes whatever the
    // number of orders. The orders are kept sorted, with how many sprites each has.
    orders_.clear();
    starts_.clear();
    std::size_t at = 0;
    const auto slotOf = [&](int order) {
        if (at < orders_.size() && orders_[at] == order) return at;  // most sprites follow one of their order
        at = static_cast<std::size_t>(std::lower_bound(orders_.begin(), orders_.end(), order) - orders_.begin());
        if (at == orders_.size() || orders_[at] != order) {
            orders_.insert(orders_.begin() + static_cast<std::ptrdiff_t>(at), order);
            starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(at), 0);
        }
        return at;
    };
    for (const Sprite& it : sprites_) ++starts_[slotOf(it.drawOrder)];
    std::size_t first = 0;
    for (std::size_t& n : starts_) first += std::exchange(n, first);
    sorted_.resize(sprites_.size());
    for (const Sprite& it : sprites_) sorted_[starts_[slotOf(it.drawOrder)]++] = it;
    sprites_.swap(sorted_);
}

void DrawList::FindCells() {
    // The largest run of plain sprites of one draw order: the sand, when there is enough of it.
    std::size_t best = 0, bestEnd = 0;
    for (std::size_t i = 0; i < sprites_.size();) {
        if (sprites_[i].picture) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < sprites_.size() && !sprites_[end].picture && sprites_[end].drawOrder == sprites_[i].drawOrder) ++end;
        if (end - i > bestEnd - best) {
            best = i;
            bestEnd = end;
        }
        i = end;
    }
    Cells& c = cells_;
    c.changedX0 = c.changedY0 = c.changedX1 = c.changedY1 = 0;
    if (bestEnd - best < kFewestCells) {
        NoPicture(c);
        return;
    }
    // The grid's cell: the size most of the run's first sprites have.
    float cw = 0.0f, ch = 0.0f;
    int votes = 0;
    for (std::size_t i = best; i < std::min(bestEnd, best + 16); ++i) {
        const float w = sprites_[i].x1 - sprites_[i].x0, h = sprites_[i].y1 - sprites_[i].y0;
        int n = 0;
        for (std::size_t k = best; k < std::min(bestEnd, best + 16); ++k)
            n += Near(sprites_[k].x1 - sprites_[k].x0, w, 1e-4f * w) && Near(sprites_[k].y1 - sprites_[k].y0, h, 1e-4f * h);
        if (n > votes) {
            votes = n;
            cw = w;
            ch = h;
        }
    }
    if (!(cw > 0.0f && ch > 0.0f)) {  // grains shrunk to nothing: no grid to put them on
        NoPicture(c);
        return;
    }
    // The grid's origin stays from frame to frame while the cell does, so the picture keeps its place.
    const bool sameGrid = c.present && Near(c.cellWidth, cw, 1e-4f * cw) && Near(c.cellHeight, ch, 1e-4f * ch);
    if (!sameGrid) {
        const Sprite& s = sprites_[best];
        c.cellWidth = cw;
        c.cellHeight = ch;
        c.originX = s.x0 - cw * std::round(s.x0 / cw);
        c.originY = s.y0 - ch * std::round(s.y0 / ch);
    }
    // Which sprites sit on the grid, and the columns and rows they cover.
    int cMin = 0, cMax = -1, rMin = 0, rMax = -1;
    cellOf_.resize(bestEnd - best);
    for (std::size_t i = best; i < bestEnd; ++i) {
        Sprite& s = sprites_[i];
        const float fc = (s.x0 - c.originX) / cw, fr = (s.y0 - c.originY) / ch;
        const float col = RoundNear(fc), row = RoundNear(fr);
        s.onGrid = s.color.a == 255 && Near(fc, col, 0.01f) && Near(fr, row, 0.01f) && Near(s.x1 - s.x0, cw, 1e-4f * cw) &&
                   Near(s.y1 - s.y0, ch, 1e-4f * ch) && std::fabs(col) < 1e6f && std::fabs(row) < 1e6f;
        if (!s.onGrid) continue;
        const int ic = static_cast<int>(col), ir = static_cast<int>(row);
        cellOf_[i - best] = {ic, ir};
        if (cMax < cMin) {
            cMin = cMax = ic;
            rMin = rMax = ir;
        } else {
            cMin = std::min(cMin, ic);
            cMax = std::max(cMax, ic);
            rMin = std::min(rMin, ir);
            rMax = std::max(rMax, ir);
        }
    }
    if (cMax < cMin) {  // nothing on a grid after all (the whole run scaled as it vanishes)
        for (std::size_t i = best; i < bestEnd; ++i) sprites_[i].onGrid = false;
        NoPicture(c);
        return;
    }
    // The picture only grows while the grid stays, so a grain coming or going changes a pixel and
    // not the picture's size or place.
    int col0 = cMin, row0 = rMin, cols = cMax - cMin + 1, rows = rMax - rMin + 1;
    if (sameGrid) {
        const int x1 = std::max(c.col0 + c.cols, cMax + 1), y1 = std::max(c.row0 + c.rows, rMax + 1);
        col0 = std::min(c.col0, cMin);
        row0 = std::min(c.row0, rMin);
        cols = x1 - col0;
        rows = y1 - row0;
    }
    const std::size_t area = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    if (area > kLargestPicture) {
        // Grid sprites scattered far apart (one flung far off the board): no picture is worth that.
        for (std::size_t i = best; i < bestEnd; ++i) sprites_[i].onGrid = false;
        NoPicture(c);
        return;
    }
    fresh_.assign(area, 0u);
    for (std::size_t i = best; i < bestEnd; ++i) {
        const Sprite& s = sprites_[i];
        if (!s.onGrid) continue;
        const int ic = cellOf_[i - best].first - col0;
        const int ir = cellOf_[i - best].second - row0;
        const std::size_t at = static_cast<std::size_t>(rows - 1 - ir) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(ic);
        // Later sprites draw over earlier ones, as they would as rectangles.
        fresh_[at] = std::uint32_t{s.color.r} | (std::uint32_t{s.color.g} << 8) | (std::uint32_t{s.color.b} << 16) | (0xFFu << 24);
    }
    c.first = best;
    if (!c.present || col0 != c.col0 || row0 != c.row0 || cols != c.cols || rows != c.rows) {
        c.present = true;
        c.col0 = col0;
        c.row0 = row0;
        c.cols = cols;
        c.rows = rows;
        c.pixels.swap(fresh_);
        NewVersion(c);
        c.changedX0 = 0;
        c.changedY0 = 0;
        c.changedX1 = cols;
        c.changedY1 = rows;
        return;
    }
    // Only where a grain moved: the changed pixels and the box around them.
    int x0 = cols, y0 = rows, x1 = 0, y1 = 0;
    for (int y = 0; y < rows; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
        if (std::memcmp(&c.pixels[row], &fresh_[row], static_cast<std::size_t>(cols) * sizeof(std::uint32_t)) == 0) continue;
        for (int x = 0; x < cols; ++x) {
            std::uint32_t& kept = c.pixels[row + static_cast<std::size_t>(x)];
            const std::uint32_t now = fresh_[row + static_cast<std::size_t>(x)];
            if (kept == now) continue;
            kept = now;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y + 1);
        }
    }
    if (x1 > x0) {
        NewVersion(c);
        c.changedX0 = x0;
        c.changedY0 = y0;
        c.changedX1 = x1;
        c.changedY1 = y1;
    } else {
        // The same picture: no change, against itself. A painter that holds an older one (it
        // missed the list that made this) must take the whole picture.
        c.previous = c.version;
    }
}

std::uint64_t DrawList::SignWorld() const {
    Signer s;
    // Where the sand's picture lies, though not what it holds.
    s.Value(cells_.present);
    s.Value(cells_.cellWidth);
    s.Value(cells_.cellHeight);
    s.Value(cells_.originX);
    s.Value(cells_.originY);
    s.Value(cells_.col0);
    s.Value(cells_.row0);
    s.Value(cells_.cols);
    s.Value(cells_.rows);
    for (const Sprite& it : sprites_) {
        if (it.onGrid) continue;  // the picture's version stands for these
        s.Value(it.drawOrder);
        s.Value(it.picture ? it.picture->get() : nullptr);
        s.Value(it.x0);
        s.Value(it.y0);
        s.Value(it.x1);
        s.Value(it.y1);
        s.Value(it.color);
    }
    return s.h;
}

std::uint64_t DrawList::SignAllButSand() const {
    Signer s;
    s.Value(hasCamera_);
    s.Value(eye_);
    s.Value(orthographicSize_);
    s.Value(background_);
    s.Value(colorBlindLook_);
    s.Value(worldSignature_);  // signed once for each walk of the world
    for (const UiEntry& it : ui_) {
        s.Value(it.canvasOrder);
        s.Value(it.position);
        s.Value(it.scale);
        s.Value(it.alpha);
        s.Value(it.referenceSize);
        s.Value(it.picture ? it.picture->get() : nullptr);
        s.Value(it.color);
        if (it.image) {
            s.Value(it.image->size);
            s.Value(it.image->fillAmount);
            s.Value(it.image->cornerRadius);
        } else {
            const TextLabel& l = *it.label;
            s.Bytes(l.text.data(), l.text.size());
            s.Value(l.text.size());
            s.Value(l.fontSize);
            s.Value(l.bold);
            s.Value(l.align);
            s.Value(l.color);
        }
    }
    return s.h;
}
