// A scene reference the scene must set and did not: the game goes on without what needed it, and
// the log names the object and the field once, however often the reference is wanted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Scripts/PixelBoard.h"
#include "Scripts/Sounds.h"
#include "Scripts/WallAnim.h"
#include "tests/TestSupport.h"

namespace {

int ErrorCount(Engine& scene, const std::string& text) {
    const auto& entries = scene.Logs().Entries();
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.level == LogLevel::Error && e.text == text; }));
}

TEST(SceneReference, AMissingOneIsLoggedOnceWithItsObjectAndFieldAndPlayGoesOn) {
    struct Case {
        const char* error;
        std::function<void(PixelBoard&, WallAnim&)> unset;
        std::function<void(PixelBoard&, WallAnim&)> use;  // wants the reference at least once more
    };
    const Case cases[] = {
        // The first start shows the help button and then hides it for the tutorial.
        {"PixelBoard: scene reference 'HelpBtn' is missing", [](PixelBoard& b, WallAnim&) { b.HelpBtn = nullptr; },
         [](PixelBoard&, WallAnim&) {}},
        // The start cue, then two revives' cues.
        {"PixelBoard: scene reference 'soundsObject' is missing", [](PixelBoard& b, WallAnim&) { b.soundsObject = nullptr; },
         [](PixelBoard& b, WallAnim&) {
             b.StartRoutine(b.ReviveGame());
             b.StartRoutine(b.ReviveGame());
         }},
        {"WallAnim: scene reference 'LeftWall' is missing", [](PixelBoard&, WallAnim& w) { w.LeftWall = nullptr; },
         [](PixelBoard&, WallAnim& w) {
             w.StartMatchEffect(kWhite);
             w.StartMatchEffect(kWhite);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir dir;
        auto session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        Engine& scene = session->GetEngine();
        auto* board = FindComponent<PixelBoard>(scene, "PixelBoard");
        auto* walls = FindComponent<WallAnim>(scene, "WallAnim");
        ASSERT_NE(board, nullptr);
        ASSERT_NE(walls, nullptr);
        c.unset(*board, *walls);
        // The gameplay objects come alive, as Play makes them, and start.
        for (SceneObject* o = &board->Object(); o; o = o->Parent()) o->SetActive(true);
        session->RunFrames(2);
        c.use(*board, *walls);
        session->RunFrames(30);
        EXPECT_EQ(ErrorCount(scene, c.error), 1);
        EXPECT_TRUE(board->Object().ActiveInHierarchy());
        EXPECT_EQ(ErrorCount(scene, "PixelBoard: scene reference 'SettingsBtn' is missing"), 0) << "only what is missing";
    }
}

}  // namespace
