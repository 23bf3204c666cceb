// Input as the engine owns it: fingers fed in by a backend, buttons found where they are drawn and
// pressed at the start of a frame, presses by handler name, and a tap on the real scene's button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "engine/Engine.h"
#include "engine/FixedScreen.h"
#include "engine/Button.h"
#include "tests/TestSupport.h"

namespace {

std::vector<std::string> g_record;

class TickRecorder : public BehaviourOf<TickRecorder> {
public:
    void OnFrameTick() override { g_record.push_back("tick"); }
};

// A canvas with two overlapping buttons ("A" under "B"), a hidden one ("C") and one whose parent
// is scaled down ("D"): reference 1080 x 1920, so on a 540 x 1200 screen one layout unit is half a
// pixel and the canvas's centre is at (270, 600).
struct ButtonScene : ::testing::Test {
    FixedScreen screen{540, 1200};
    RecordingAudio audio;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        g_record.clear();
        Services services;
        services.audio = &audio;
        engine = std::make_unique<Engine>(services, screen);
        engine->LoadScene([](Scene& s) {
            SceneObject& canvas = s.CreateObject("canvas");
            canvas.AddComponent<UiCanvas>();
            canvas.AddComponent<TickRecorder>();
            auto button = [&](const std::string& name, SceneObject* parent, Vector2 at, Vector2 size) -> SceneObject& {
                SceneObject& o = s.CreateObject(name, parent);
                o.SetLocalPosition(at);
                o.AddComponent<UiImage>().size = size;
                auto& b = o.AddComponent<Button>();
                b.handler = name;
                b.onPress = [name] { g_record.push_back("press " + name); };
                return o;
            };
            button("A", &canvas, {0, 0}, {400, 200});      // pixels x 170..370, y 550..650
            button("B", &canvas, {200, 0}, {400, 200});    // pixels x 220..420: over A's right half
            button("C", &canvas, {0, 600}, {400, 200}).SetActive(false);
            SceneObject& group = s.CreateObject("group", &canvas);
            group.SetLocalPosition(Vector2{0, -600});
            group.SetLocalScale({0.5f, 0.5f});
            button("D", &group, {0, 0}, {400, 200});       // pixels x 220..320, y 875..925
        });
    }
    void Frame() { engine->RunFrame(kHeadlessFrameSeconds); }
    std::vector<std::string> Presses() const {
        std::vector<std::string> p;
        for (const auto& e : g_record)
            if (e.rfind("press ", 0) == 0) p.push_back(e.substr(6));
        return p;
    }
};

TEST_F(ButtonScene, ATapPressesTheTopmostShownButtonWhereItIsDrawn) {
    struct Case {
        const char* what;
        Vector2 down;
        Vector2 up;
        bool cancel;
        std::vector<std::string> pressed;
    };
    const Case cases[] = {
        {"A alone", {180, 600}, {181, 601}, false, {"A"}},
        {"where B covers A", {300, 600}, {300, 600}, false, {"B"}},
        {"on A's edge", {170, 550}, {170, 550}, false, {"A"}},
        {"just outside A", {169, 600}, {169, 600}, false, {}},
        {"down on A, up off it", {180, 600}, {100, 100}, false, {}},
        {"down off A, up on it", {100, 100}, {180, 600}, false, {}},
        {"down on A, up on B", {180, 600}, {400, 600}, false, {}},
        {"cancelled on A", {180, 600}, {180, 600}, true, {}},
        {"on the hidden C", {270, 300}, {270, 300}, false, {}},
        {"on D, scaled with its parent", {310, 920}, {310, 920}, false, {"D"}},
        {"beside D, inside its unscaled size", {340, 900}, {340, 900}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_record.clear();
        engine->Input().Down(7, c.down);
        Frame();
        if (c.cancel) engine->Input().Cancel(7);
        else engine->Input().Up(7, c.up);
        Frame();
        Frame();
        EXPECT_EQ(Presses(), c.pressed);
    }
}

TEST_F(ButtonScene, PressesComeAtTheStartOfTheFrameThatSeesTheUp) {
    engine->Input().Down(1, {180, 600});
    engine->Input().Up(1, {180, 600});  // the up waits for the frame after the down
    engine->Buttons().QueuePress("B");
    Frame();
    Frame();
    EXPECT_EQ(g_record, (std::vector<std::string>{"press B", "tick", "press A", "tick"}));
}

TEST_F(ButtonScene, PressesByHandlerGoToAShownButtonOrSayWhyNot) {
    EXPECT_EQ(engine->Buttons().WhyNotPressable("A"), "");
    EXPECT_EQ(engine->Buttons().WhyNotPressable("C"), "the button bound to C is not shown");
    EXPECT_EQ(engine->Buttons().WhyNotPressable("E"), "no button is bound to E");
    EXPECT_EQ(engine->Buttons().All().size(), 4u);

    // Looked up when the frame begins: hidden by then, nothing is pressed.
    engine->Buttons().QueuePress("A");
    engine->Find("A")->SetActive(false);
    engine->Buttons().QueuePress("D");
    Frame();
    EXPECT_EQ(Presses(), (std::vector<std::string>{"D"}));
}

// Where two faces overlap, the one drawn on top takes the tap, whatever their order in the scene.
TEST_F(ButtonScene, WhereTwoButtonsOverlapTheOneDrawnOnTopIsPressed) {
    engine->Find("B")->GetComponent<UiImage>()->drawOrder = -1;  // B drawn under A now
    engine->Input().Down(1, {300, 600});                          // where A and B overlap
    Frame();
    engine->Input().Up(1, {300, 600});
    Frame();
    EXPECT_EQ(Presses(), (std::vector<std::string>{"A"}));
    const DrawList& list = engine->BuildDrawList();
    std::vector<std::string> drawn;
    for (const DrawList::UiEntry& e : list.Ui())
        if (e.button) drawn.push_back(e.button->handler);
    EXPECT_EQ(drawn, (std::vector<std::string>{"B", "A", "D"})) << "drawn bottom first";
}

// A press carried out in the input phase can change the screen under the fingers that come up
// after it in the same frame: they find the buttons where they are now, not where the last frame
// left them.
TEST_F(ButtonScene, AFingerUpAfterAPressInTheSameFrameFindsTheButtonsWhereThatPressLeftThem) {
    SceneObject& d = *engine->Find("D");
    engine->Find("A")->GetComponent<Button>()->onPress = [&d] {
        g_record.push_back("press A");
        d.SetLocalPosition(Vector2{0, 800});  // D now lies at x 220..320, y 475..525
    };
    struct Case {
        const char* what;
        Vector2 up;
        std::vector<std::string> pressed;
    };
    const Case cases[] = {
        {"up where D is now", {270, 500}, {"A", "D"}},
        {"up where D was", {270, 900}, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.SetLocalPosition(Vector2{0, 0});
        Frame();
        g_record.clear();
        engine->Input().Down(1, {180, 600});  // on A
        engine->Input().Down(2, {270, 900});  // on D
        Frame();
        engine->Input().Up(1, {180, 600});
        engine->Input().Up(2, c.up);
        Frame();
        EXPECT_EQ(Presses(), c.pressed);
    }
}

TEST(SceneTaps, ATapOnTheGameOverRestartButtonReloadsTheSceneAsItsPressDoes) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    ASSERT_TRUE(session);
    session->RunFrames(2);
    Engine& engine = session->GetEngine();
    engine.Find("GameOverScreen")->SetActive(true);
    SceneObject* restart = engine.Find("RestartBtn");
    ASSERT_NE(restart, nullptr);
    ASSERT_TRUE(restart->ActiveInHierarchy());
    // The canvas is 1080 x 1920 layout units on a 1080 x 1920 screen: a unit is a pixel, y flipped.
    Vector2 layout{};
    for (const SceneObject* o = restart; o && !o->GetComponent<UiCanvas>(); o = o->Parent()) layout = layout + o->LocalPosition().xy();
    const Vector2 screen{540.0f + layout.x, 960.0f - layout.y};
    const long long loads = session->SceneLoads();
    session->Touches().Down(0, screen);
    session->RunFrames(1);
    EXPECT_EQ(session->SceneLoads(), loads) << "a finger going down presses nothing";
    session->Touches().Up(0, screen);
    session->RunFrames(1);
    EXPECT_EQ(session->SceneLoads(), loads + 1);
}

}  // namespace
