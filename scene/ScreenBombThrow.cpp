// The banner over the board while a bought bomb waits for the tap that drops it.
#include <algorithm>
#include <memory>
#include <string>

#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/Sounds.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

namespace {

// The pop heard as the banner's bomb and text settle.
class PopOnExit : public AnimationStateBehaviour {
public:
    explicit PopOnExit(SceneObject& soundsObject) : sounds_(soundsObject) {}
    void OnStateExit(Animation&, const std::string&, int) override {
        if (auto* sounds = sounds_.GetComponent<Sounds>()) sounds->PlayPopSound();
    }

private:
    SceneObject& sounds_;
};

float EaseOutBack(float t) {
    const float c = 1.7f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}

}  // namespace

void BuildBombThrowScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas) {
    ScreenBuilder screen(scene, canvasObj, "BombThrowScreen", {0, 640}, {860, 200}, Color::Hex(0x2B2D42, 0.85f), 40.0f,
                         Entrance::Cut);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    // The purchase fires "Start" here: the bomb and its words swell in with a pop.
    SceneObject& objects = scene.CreateObject("Throw Screen Objects", &card);
    ui.Icon(&objects, "BombThrowIcon", {-330, 0}, 110, pictures::GameIcons().bomb);
    ui.Text(&objects, "BombThrowText", {50, 0}, "Tap the board to drop the bomb", 40, kPaper, true);
    auto start = std::make_shared<AnimationClip>(*Clip("Start", 0.3f, ClipTime::Game, [](SceneObject& o, float t) {
        const float s = 0.6f + 0.4f * EaseOutBack(t);
        o.SetLocalScale({s, s});
        o.SetAlpha(std::min(1.0f, t * 3.0f));
    }));
    if (canvas.soundsObject.Object()) start->stateBehaviours.push_back(std::make_shared<PopOnExit>(*canvas.soundsObject.Object()));
    objects.AddComponent<Animation>().AddTrigger("Start", start);
    board.BombThrowScreen = canvas.BombThrowScreen = &screen.Finish();
}

}  // namespace builders
