// The frame every screen shares: a card on the interface canvas, the way it comes and goes, and the
// dimmed backdrop that holds the game behind it. A screen's builder makes the card, fills it, and
// finishes it:
//
//     ScreenBuilder screen(scene, canvas, "MyScreen", {0, 0}, {860, 720}, kPanel, 40.0f, Entrance::Slide);
//     screen.Content().Text(&screen.Card(), "MyTitle", {0, 250}, "HELLO", 56, kPaper, true);
//     SceneObject& card = screen.Finish();
#pragma once

#include <string>

#include "engine/SceneObject.h"
#include "scene/SceneKit.h"

namespace scenekit {

// How a screen comes and goes: the clips its "SlideIn" and "SlideOut" triggers play (real time,
// since screens open over a stopped game).
enum class Entrance {
    Pop,    // hidden until shown, then a short pop on "SlideIn"; "SlideOut" fades it
    Slide,  // active from the start but parked below the screen; "SlideIn" brings it up, "SlideOut" sends it down
    Cut,    // hidden until shown; its clips only take their time (a banner over the board, without a backdrop)
};

class ScreenBuilder {
public:
    ScreenBuilder(Scene& scene, SceneObject& canvas, const std::string& name, Vector2 position, Vector2 size, Color color,
                  float cornerRadius, Entrance entrance);

    SceneObject& Card() const { return card_; }
    // Makes the screen's contents, which draw above its card.
    const Ui& Content() const { return content_; }
    // The card's animation, for triggers beyond "SlideIn" and "SlideOut".
    Animation& Clips() const { return clips_; }
    // Adds the backdrop (last, so that it is the card's final child; it draws under the card) in
    // `backdrop`, and returns the card. A Cut screen gets none.
    SceneObject& Finish(Color backdrop = kDim);

private:
    Scene& scene_;
    SceneObject& card_;
    Animation& clips_;
    Ui content_;
    Entrance entrance_;
};

}  // namespace scenekit
