// The scene as built leaves no reference a behaviour needs unset, and one left unset is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "scene/SceneCheck.h"
#include "tests/TestSupport.h"

namespace {

std::vector<std::string> Errors(Engine& engine) {
    std::vector<std::string> lines;
    for (const LogEntry& e : engine.Log().Entries())
        if (e.level == LogLevel::Error) lines.push_back(e.text);
    return lines;
}

TEST(SceneReferences, TheBuiltSceneSetsEveryReferenceItsBehavioursNeed) {
    TempDir data;
    auto session = StartSession(data.Path());
    ASSERT_TRUE(session);
    Engine& engine = session->GetEngine();
    EXPECT_EQ(UnsetSceneReferences(engine), std::vector<std::string>{});
    EXPECT_EQ(Errors(engine), std::vector<std::string>{});

    // The check sees each behaviour's own list: take one reference away and it is named.
    auto* canvas = FindComponent<Canvas>(engine, "InGameCanvas");
    ASSERT_TRUE(canvas);
    canvas->SettingsScreen = nullptr;
    EXPECT_EQ(UnsetSceneReferences(engine), std::vector<std::string>{"InGameCanvas.SettingsScreen"});
}

// A reference that must carry a component is unset as much when its object lacks the component as
// when the object is missing, and it is named at the same check.
TEST(SceneReferences, AnObjectWithoutTheComponentItMustCarryIsNamed) {
    TempDir data;
    auto session = StartSession(data.Path());
    ASSERT_TRUE(session);
    Engine& engine = session->GetEngine();
    auto* canvas = FindComponent<Canvas>(engine, "InGameCanvas");
    ASSERT_TRUE(canvas && canvas->PixelBoard && canvas->SettingsScreen);
    canvas->PixelBoard = canvas->SettingsScreen;  // an object, but no board on it
    EXPECT_FALSE(canvas->PixelBoard);
    EXPECT_EQ(UnsetSceneReferences(engine), std::vector<std::string>{"InGameCanvas.PixelBoard"});
}

// A reference the canvas needs but lost is named in the log when a button needs it - once, however
// often it is pressed - and the rest of the press still happens.
TEST(SceneReferences, AMissingReferenceIsNamedOnceWhenItIsNeeded) {
    TempDir data;
    auto session = StartSession(data.Path());
    ASSERT_TRUE(session);
    Engine& engine = session->GetEngine();
    auto* canvas = FindComponent<Canvas>(engine, "InGameCanvas");
    ASSERT_TRUE(canvas && canvas->SettingsBtn);
    canvas->SettingsScreen = nullptr;
    canvas->SettingsBtn->SetActive(true);

    canvas->EnableSettingScreen();
    canvas->EnableSettingScreen();
    EXPECT_EQ(Errors(engine), std::vector<std::string>{"InGameCanvas: scene reference 'SettingsScreen' is missing"});
    EXPECT_FALSE(canvas->SettingsBtn->ActiveSelf());
}

}  // namespace
