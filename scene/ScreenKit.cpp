#include "scene/ScreenKit.h"

#include <algorithm>

namespace scenekit {

namespace {

constexpr float kOffScreen = -1700.0f;  // layout units below the centre: a slid-out screen's rest
constexpr Vector2 kBackdropSize{1080 * 1.6f, 1920 * 1.6f};  // covers any screen shape the canvas fits

float EaseOutBack(float t) {
    const float c = 1.4f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}
float EaseIn(float t) { return t * t * t; }

// A sliding screen `offset` layout units below its rest; its backdrop stays put and fades.
void PlaceSliding(SceneObject& card, Vector3 rest, float offset, float backdropAlpha) {
    card.SetLocalPosition({rest.x, rest.y + offset, 0.0f});
    if (SceneObject* backdrop = card.FindChild("Dim")) {
        backdrop->SetLocalPosition({0.0f, -offset, 0.0f});
        backdrop->SetAlpha(backdropAlpha);
    }
}

Animation& AddEntranceClips(SceneObject& card, Vector2 position, Entrance entrance) {
    auto& anim = card.AddComponent<Animation>();
    switch (entrance) {
        case Entrance::Pop:
            anim.AddTrigger("SlideIn", Clip("SlideIn", 0.3f, ClipTime::Real, [](SceneObject& o, float t) {
                const float s = 0.92f + 0.08f * EaseOutBack(t);
                o.SetLocalScale({s, s});
                o.SetAlpha(std::min(1.0f, t * 2.5f));
            }));
            anim.AddTrigger("SlideOut", Clip("SlideOut", 0.25f, ClipTime::Real, [](SceneObject& o, float t) {
                o.SetAlpha(1.0f - t);
                if (t >= 1.0f) o.SetAlpha(1.0f);  // a shown screen that is hidden comes back whole
            }));
            break;
        case Entrance::Slide: {
            const Vector3 rest(position);
            anim.AddTrigger("SlideIn", Clip("SlideIn", 0.45f, ClipTime::Real, [rest](SceneObject& o, float t) {
                PlaceSliding(o, rest, kOffScreen * (1.0f - EaseOutBack(t)), std::min(1.0f, t * 2.0f));
            }));
            anim.AddTrigger("SlideOut", Clip("SlideOut", 0.35f, ClipTime::Real, [rest](SceneObject& o, float t) {
                PlaceSliding(o, rest, kOffScreen * EaseIn(t), 1.0f - t);
            }));
            break;
        }
        case Entrance::Cut:
            anim.AddTrigger("SlideIn", Clip("SlideIn", 0.3f, ClipTime::Real));
            anim.AddTrigger("SlideOut", Clip("SlideOut", 0.3f, ClipTime::Real));
            break;
    }
    return anim;
}

SceneObject& MakeCard(Scene& scene, SceneObject& canvas, const std::string& name, Vector2 position, Vector2 size, Color color,
                      float cornerRadius, Entrance entrance) {
    // A sliding screen waits below the screen; the others wait hidden where they show.
    const Vector2 at = entrance == Entrance::Slide ? Vector2{position.x, position.y + kOffScreen} : position;
    SceneObject& card = Ui{scene, kCardOrder}.Box(&canvas, name, at, size, color, cornerRadius);
    card.SetActive(entrance == Entrance::Slide);
    return card;
}

}  // namespace

ScreenBuilder::ScreenBuilder(Scene& scene, SceneObject& canvas, const std::string& name, Vector2 position, Vector2 size,
                             Color color, float cornerRadius, Entrance entrance)
    : scene_(scene),
      card_(MakeCard(scene, canvas, name, position, size, color, cornerRadius, entrance)),
      clips_(AddEntranceClips(card_, position, entrance)),
      content_{scene, kContentOrder},
      entrance_(entrance) {}

SceneObject& ScreenBuilder::Finish(Color backdrop) {
    if (entrance_ == Entrance::Cut) return card_;
    // A parked screen's backdrop already sits where the screen will show, unseen until it slides in.
    const bool parked = entrance_ == Entrance::Slide;
    SceneObject& dim = Ui{scene_, kDimOrder}.Box(&card_, "Dim", {0.0f, parked ? -kOffScreen : 0.0f}, kBackdropSize, backdrop);
    if (parked) dim.SetAlpha(0.0f);
    return card_;
}

}  // namespace scenekit
