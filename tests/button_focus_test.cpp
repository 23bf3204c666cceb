// The keyboard's focus on buttons, in the real scene headless: Tab walks what a tap could press in
// reading order, Enter taps the focused button, and the ring in the draw list shows where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SessionInput.h"
#include "engine/Button.h"
#include "tests/TestSupport.h"

namespace {

struct FocusFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameSession> session;

    void StartOnMenu(const std::string& folder) {
        session.reset();
        session = StartSession(folder, 1, false);
        ASSERT_TRUE(session);
        session->Prefs().SetInt("TutorialSeen", 1);
        session->Prefs().SetInt("TutorialPassed", 1);
        Frames(60);  // the menu's entrance has played
    }
    Engine& GetEngine() { return session->GetEngine(); }
    void Frames(int n) { session->RunFrames(n); }
    void Press(Key key, int times = 1) {
        for (int i = 0; i < times; ++i) GetEngine().Keys().Press(key);
    }
    const ButtonFocus& Focus() { return GetEngine().Keyboard().Focus(); }
    std::string Focused() { return Focus().Focused() ? Focus().FocusedHandler() : std::string("(none)"); }
    std::vector<std::string> RoundNames() {
        std::vector<std::string> names;
        for (const Button* b : Focus().Round()) names.push_back(b->handler);
        return names;
    }
};

TEST_F(FocusFixture, Explore) {
    StartOnMenu(dir.Path());
    for (const auto& n : RoundNames()) std::cerr << "menu: " << n << "\n";
    session->GetEngine().Buttons().QueuePress("PlayButtonPressed");
    Frames(30);
    for (const auto& n : RoundNames()) std::cerr << "game: " << n << "\n";
    session->GetEngine().Buttons().QueuePress("EnableSettingScreen");
    Frames(30);
    for (const auto& n : RoundNames()) std::cerr << "settings: " << n << "\n";
}

}  // namespace
