#include "backends/web/WebCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/PanelPixels.h"
#include "engine/UiLayout.h"

namespace {

float Channel(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace

void WebCanvas::Colour(Color c, float alpha) {
    commands_.insert(commands_.end(), {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)});
}

int WebCanvas::IdOf(const PictureRef& picture) {
    auto it = pictures_.find(picture.get());
    if (it != pictures_.end() && !it->second.picture.expired()) return it->second.id;
    const int id = nextId_++;
    pictures_[picture.get()] = {picture, id};
    byId_[id] = picture;
    commands_.insert(commands_.end(), {static_cast<float>(kDefine), static_cast<float>(id),
                                       static_cast<float>(picture->width), static_cast<float>(picture->height)});
    return id;
}

const std::uint32_t* WebCanvas::PicturePixels(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() || it->second->pixels.empty() ? nullptr : it->second->pixels.data();
}

void WebCanvas::Collect(const SceneObject& object, Vector3 position, Vector2 scale, float alpha, const UiCanvas* canvas, int layer) {
    position = position + object.LocalPosition();
    layer = std::max(layer, object.OverlayLayer());
    const Vector2 ls = object.LocalScale();
    scale = {scale.x * ls.x, scale.y * ls.y};
    alpha *= object.Alpha();
    for (const auto& c : object.Components())
        if (const auto* own = dynamic_cast<const UiCanvas*>(c.get())) {
            canvas = own;
            position = {};  // layout positions count from the canvas's own centre
        }
    if (alpha <= 0.0f) return;  // faded out, children included
    for (const auto& c : object.Components()) {
        if (layer < fromLayer_) break;  // collecting another scene's overlays, and this lies under them
        if (const auto* v = dynamic_cast<const SpriteView*>(c.get()); v && !canvas) {
            if (!v->shown || (!v->picture && !v->solidWhenEmpty)) continue;
            const float hw = 0.5f * v->size.x * scale.x;
            const float hh = 0.5f * v->size.y * scale.y;
            const colorblind::Look look = colorblind::LookOf(*v, position.xy(), colorBlindLook_, patterned_);
            world_.push_back({v->drawOrder, sequence_++, look.picture, position.x - hw, position.y - hh, position.x + hw,
                              position.y + hh, look.color, alpha});
        } else if (const auto* img = dynamic_cast<const UiImage*>(c.get()); img && canvas) {
            if (!img->shown) continue;
            const colorblind::Look look = colorblind::LookOf(*img, colorBlindLook_, patterned_);
            ui_.push_back({UiSortKey(layer, canvas->sortOrder), img->drawOrder, sequence_++, img, nullptr, position.xy(), scale, alpha,
                           canvas->referenceSize, look.picture, look.color});
        } else if (const auto* label = dynamic_cast<const TextLabel*>(c.get()); label && canvas) {
            if (label->shown && !label->text.empty())
                ui_.push_back({UiSortKey(layer, canvas->sortOrder), label->drawOrder, sequence_++, nullptr, label, position.xy(), scale,
                               alpha, canvas->referenceSize, nullptr, kWhite});
        }
    }
    for (const auto& child : object.Children())
        if (child->ActiveSelf() && !child->IsDestroyed()) Collect(*child, position, scale, alpha, canvas, layer);
}

void WebCanvas::Build(const Engine& engine, int gameWidth, int gameHeight, int outWidth, int outHeight, const Engine* over,
                      int fromLayer) {
    commands_.clear();
    texts_.clear();
    world_.clear();
    ui_.clear();
    sequence_ = 0;
    colorBlindLook_ = engine.ColorBlindLook();
    patterned_.Sweep();

    // Pictures the scene no longer holds are forgotten by the page too.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.picture.expired()) {
            commands_.insert(commands_.end(), {static_cast<float>(kForget), static_cast<float>(it->second.id)});
            byId_.erase(it->second.id);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }

    const float gw = static_cast<float>(gameWidth);
    const float gh = static_cast<float>(gameHeight);
    const float scale = std::min(static_cast<float>(outWidth) / gw, static_cast<float>(outHeight) / gh);
    const float ox = 0.5f * (static_cast<float>(outWidth) - gw * scale);
    const float oy = 0.5f * (static_cast<float>(outHeight) - gh * scale);

    const Camera* camera = engine.MainCamera();
    const Color background = camera ? camera->background : Color{0.1f, 0.1f, 0.12f, 1.0f};
    // The letterbox is a deeper shade of the board's paper, as in the window.
    const Color frame{background.r * 0.82f, background.g * 0.80f, background.b * 0.78f, 1.0f};
    commands_.push_back(static_cast<float>(kClear));
    commands_.insert(commands_.end(), {Channel(frame.r), Channel(frame.g), Channel(frame.b)});
    commands_.insert(commands_.end(), {Channel(background.r), Channel(background.g), Channel(background.b)});
    commands_.insert(commands_.end(), {ox, oy, gw * scale, gh * scale});

    for (const auto& root : engine.Roots())
        if (root->ActiveSelf() && !root->IsDestroyed()) Collect(*root, {}, {1.0f, 1.0f}, 1.0f, nullptr, 0);

    if (camera) {
        std::stable_sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) { return a.drawOrder < b.drawOrder; });
        const Vector3 eye = camera->Object().WorldPosition();
        const float ppu = gh / (2.0f * camera->orthographicSize) * scale;
        const float cx = ox + 0.5f * gw * scale;
        const float cy = oy + 0.5f * gh * scale;
        for (const WorldItem& it : world_) {
            // Whole-pixel edges, so grains on the cell grid meet without seams.
            const float x0 = std::round(cx + (it.x0 - eye.x) * ppu);
            const float x1 = std::round(cx + (it.x1 - eye.x) * ppu);
            const float y0 = std::round(cy - (it.y1 - eye.y) * ppu);  // the top edge: world y grows upward
            const float y1 = std::round(cy - (it.y0 - eye.y) * ppu);
            if (x1 <= x0 || y1 <= y0) continue;
            if (it.picture) {
                const int id = IdOf(*it.picture);
                commands_.insert(commands_.end(), {static_cast<float>(kPicture), static_cast<float>(id), x0, y0, x1 - x0, y1 - y0});
                Colour(it.color, it.alpha);
                commands_.push_back(-1.0f);
            } else {
                commands_.insert(commands_.end(), {static_cast<float>(kRect), x0, y0, x1, y1});
                Colour(it.color, it.alpha);
            }
        }
    }

    EmitUi(gw, gh, ox, oy, scale);
    if (over) {
        ui_.clear();
        fromLayer_ = fromLayer < 1 ? 1 : fromLayer;
        for (const auto& root : over->Roots())
            if (root->ActiveSelf() && !root->IsDestroyed()) Collect(*root, {}, {1.0f, 1.0f}, 1.0f, nullptr, 0);
        fromLayer_ = 0;
        world_.clear();
        EmitUi(gw, gh, ox, oy, scale);
    }
    // Whatever reached past the game's frame (a screen parked off it) is covered by the letterbox
    // again: outside the frame there is only the frame colour, as in the window.
    const float ow = static_cast<float>(outWidth), oh = static_cast<float>(outHeight);
    // Whole pixels that lie wholly outside the frame, so that no band eats into its edge.
    const float fx0 = std::floor(ox), fy0 = std::floor(oy), fx1 = std::ceil(ox + gw * scale), fy1 = std::ceil(oy + gh * scale);
    const float bands[4][4] = {{0, 0, ow, fy0}, {0, fy1, ow, oh}, {0, fy0, fx0, fy1}, {fx1, fy0, ow, fy1}};
    for (const auto& b : bands) {
        if (b[2] - b[0] < 1.0f || b[3] - b[1] < 1.0f) continue;
        commands_.insert(commands_.end(), {static_cast<float>(kRect), b[0], b[1], b[2], b[3]});
        Colour(frame, 1.0f);
    }
}

void WebCanvas::EmitUi(float gw, float gh, float ox, float oy, float scale) {
    std::sort(ui_.begin(), ui_.end(), [](const UiItem& a, const UiItem& b) {
        if (a.canvasOrder != b.canvasOrder) return a.canvasOrder < b.canvasOrder;
        if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
        return a.sequence < b.sequence;
    });
    for (const UiItem& it : ui_) {
        // The button hit test aims with this same fit, so a tap lands on what is drawn here.
        const CanvasFit fit = CanvasFit::Of(it.referenceSize, gw, gh, ox, oy, scale);
        const Vector2 centre = fit.ToScreen(it.position);
        if (it.label) {
            const TextLabel& label = *it.label;
            const float size = std::round(label.fontSize * fit.pixelsPerUnit);
            const float s = std::max(it.scale.x, it.scale.y);
            if (size < 2.0f || s <= 0.0f) continue;
            commands_.insert(commands_.end(), {static_cast<float>(kText), centre.x, centre.y, size, label.bold ? 1.0f : 0.0f,
                                               label.align == TextAlign::Left ? 0.0f : label.align == TextAlign::Right ? 2.0f : 1.0f});
            Colour(label.color, it.alpha);
            commands_.insert(commands_.end(), {static_cast<float>(texts_.size()), static_cast<float>(label.text.size()), s});
            texts_ += label.text;
            continue;
        }
        const UiImage& img = *it.image;
        const Vector2 half = fit.HalfExtent(img.size, it.scale);
        if (half.x <= 0.0f || half.y <= 0.0f) continue;
        const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f) continue;
        const float clip = fill < 1.0f ? std::round(2.0f * half.x * fill) : -1.0f;
        const float x0 = centre.x - half.x, y0 = centre.y - half.y;
        if (it.picture) {
            const int id = IdOf(*it.picture);
            commands_.insert(commands_.end(), {static_cast<float>(kPicture), static_cast<float>(id), x0, y0, 2.0f * half.x, 2.0f * half.y});
            Colour(it.color, it.alpha);
            commands_.push_back(clip);
        } else {
            // On the window's whole pixels and corner disc, so a pill is as round in the browser.
            const PanelPixels p = PanelPixels::Of(x0, y0, centre.x + half.x, centre.y + half.y,
                                                  img.cornerRadius * std::min(it.scale.x, it.scale.y) * fit.pixelsPerUnit);
            if (p.Empty()) continue;
            commands_.insert(commands_.end(), {static_cast<float>(kPanel), static_cast<float>(p.x0), static_cast<float>(p.y0),
                                               static_cast<float>(p.x1), static_cast<float>(p.y1), 0.5f * static_cast<float>(p.diameter)});
            Colour(it.color, it.alpha);
            commands_.push_back(clip);
        }
    }
}
