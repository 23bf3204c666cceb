// A frame drawn between two of the game's steps shows the dragged shape, with its preview, where the
// finger is now, while the game's state, log and dump stay just what the steps alone make them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/StateDump.h"
#include "engine/DrawList.h"
#include "tests/play_fixture.h"

namespace {

struct DragFollowTest : PlayFixture {
    // A fresh game in `folder`, holder 1 picked up and dragged over the board to world x 1.0.
    void StartDrag(const std::string& folder) {
        session.reset();
        session = StartSession(folder, 1);
        ASSERT_TRUE(session);
        session->Prefs().SetInt("TutorialPassed", 1);
        session->RunFrames(1);
        board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
        input = FindComponent<PlayerInputManager>(GetScene(), "PlayerInputManager");
        camera = GetScene().MainCamera();
        ASSERT_TRUE(board && input && camera);
        WaitForHolders();
        Down(0, HolderCentre(1));
        Frames(2);
        Move(0, {1.0f, 0.5f});
        Frames(3);
        ASSERT_TRUE(PreviewShown());
    }
    const DrawList& Draw() { return session->GetEngine().BuildDrawList(); }
    static bool Drawn(const std::vector<DrawList::Sprite>& sprites, const PictureRef* picture, Vector2 centre) {
        for (const auto& s : sprites)
            if (s.picture == picture && std::fabs(0.5f * (s.x0 + s.x1) - centre.x) < 1e-4f &&
                std::fabs(0.5f * (s.y0 + s.y1) - centre.y) < 1e-4f)
                return true;
        return false;
    }
    // The dump and the log after the release, the data folder's name left out.
    std::string Finish(const std::string& folder) {
        Up(0, {2.5f, 0.5f});
        Frames(60);
        std::string text = StateDumpText(session->GetEngine());
        for (const LogEntry& e : session->GetEngine().Logs().Entries()) text += e.text + "\n";
        for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "<folder>");
        return text;
    }
};

TEST_F(DragFollowTest, AFrameBetweenStepsShowsTheShapeAndItsPreviewAtTheLatestFinger) {
    StartDrag(dir.Path());
    // Below the board (out of every square) the held picture shows.
    Move(0, {2.8f, -0.5f});
    Frames(3);
    ASSERT_TRUE(Holder(1).Shown());
    const PictureRef* picture = &Holder(1).GetPicture();
    const Vector3 stepped = Holder(1).Object().WorldPosition();
    // No finger news: the frame shows the scene as the step left it.
    EXPECT_TRUE(Drawn(Draw().Sprites(), picture, {stepped.x, stepped.y}));

    Move(0, {3.0f, -0.55f});
    std::vector<DrawList::Sprite> between = Draw().Sprites();
    EXPECT_EQ(Holder(1).Object().WorldPosition(), stepped);  // nothing in the scene moved for it
    Frames(1);
    const Vector3 held = Holder(1).Object().WorldPosition();
    EXPECT_NEAR(held.x, 3.0f, 1e-4f);
    EXPECT_TRUE(Drawn(between, picture, {held.x, held.y}));  // the next step puts it where that frame drew it
    EXPECT_FALSE(Drawn(between, picture, {stepped.x, stepped.y}));

    // Over the board the preview and the marker show instead, and follow just so.
    Move(0, {1.0f, 0.5f});
    Frames(3);
    ASSERT_TRUE(PreviewShown());
    ASSERT_TRUE(MarkerShown());
    std::vector<Vector3> previewAt;
    for (const SceneObject* grain : Preview()) previewAt.push_back(grain->WorldPosition());
    const PictureRef* markerPicture = &board->shapeProjection->GetComponent<SpriteView>()->GetPicture();

    Move(0, {2.5f, 0.5f});
    between = Draw().Sprites();
    for (std::size_t k = 0; k < previewAt.size(); ++k) EXPECT_EQ(Preview()[k]->WorldPosition(), previewAt[k]);
    Frames(1);
    ASSERT_FALSE(Preview().empty());
    EXPECT_NE(previewAt.front().x, Preview().front()->WorldPosition().x);
    int previewDrawn = 0;
    for (const SceneObject* grain : Preview()) {
        const Vector3 at = grain->WorldPosition();
        for (const auto& s : between)
            if (std::fabs(0.5f * (s.x0 + s.x1) - at.x) < 1e-4f && std::fabs(0.5f * (s.y0 + s.y1) - at.y) < 1e-4f) {
                ++previewDrawn;
                break;
            }
    }
    EXPECT_EQ(previewDrawn, static_cast<int>(Preview().size()));
    const Vector3 marker = board->shapeProjection->WorldPosition();
    EXPECT_NEAR(marker.x, 2.5f, 1e-4f);
    EXPECT_TRUE(Drawn(between, markerPicture, {marker.x, marker.y}));

    // Released: nothing follows any more.
    Up(0, {2.5f, 0.5f});
    Frames(2);
    EXPECT_FALSE(session->GetEngine().FollowingDrag());
}

TEST_F(DragFollowTest, AFrameBetweenStepsSwapsThePictureAndThePreviewWhereTheNextStepDoes) {
    // The held picture shows in its own square and off the board, the preview over the board; a
    // frame drawn after the finger crosses from one to the other, before the step that sees it,
    // already shows what that step will.
    struct Case {
        const char* name;
        Vector2 from, to;
    };
    const Case cases[] = {
        {"from over the board to below it", {1.0f, 0.5f}, {2.8f, -0.5f}},
        {"from below the board to over it", {2.8f, -0.5f}, {2.5f, 0.5f}},
        {"from over the board back into its own square", {1.0f, 0.5f}, HolderCentre(1)},
        {"from its own square to over the board", HolderCentre(1), {1.6f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        StartDrag(folder.Path());
        Move(0, c.from);
        Frames(3);
        const bool heldBefore = Holder(1).Shown();
        ASSERT_EQ(heldBefore, !PreviewShown());
        std::vector<Vector3> previewBefore;
        for (const SceneObject* grain : Preview()) previewBefore.push_back(grain->WorldPosition());

        Move(0, c.to);
        const std::vector<DrawList::Sprite> between = Draw().Sprites();
        EXPECT_EQ(Holder(1).Shown(), heldBefore);  // only the drawing changed
        Frames(1);
        ASSERT_NE(Holder(1).Shown(), heldBefore) << "the step did not swap them";
        ASSERT_FALSE(Preview().empty());
        const PictureRef* picture = &Holder(1).GetPicture();
        const Vector3 held = Holder(1).Object().WorldPosition();
        const auto grainAt = [&](Vector3 at) {
            for (const auto& s : between)
                if (!s.picture && std::fabs(0.5f * (s.x0 + s.x1) - at.x) < 1e-4f && std::fabs(0.5f * (s.y0 + s.y1) - at.y) < 1e-4f) return true;
            return false;
        };
        if (Holder(1).Shown()) {
            EXPECT_TRUE(Drawn(between, picture, {held.x, held.y}));
            for (const Vector3& at : previewBefore) EXPECT_FALSE(grainAt(at));
            for (const SceneObject* grain : Preview()) EXPECT_FALSE(grainAt(grain->WorldPosition()));
        } else {
            for (const auto& s : between) EXPECT_NE(s.picture, picture);
            for (const SceneObject* grain : Preview()) EXPECT_TRUE(grainAt(grain->WorldPosition()));
        }
        session.reset();  // before its folder goes
    }
}

TEST_F(DragFollowTest, FramesBetweenStepsChangeNoStateLogOrDump) {
    StartDrag(dir.Path());
    Move(0, {2.5f, 0.5f});
    Frames(1);
    const std::string stepsOnly = Finish(dir.Path());

    TempDir other;
    StartDrag(other.Path());
    for (float x : {1.4f, 1.9f, 2.5f}) {
        Move(0, {x, 0.5f});
        EXPECT_TRUE(session->GetEngine().FollowingDrag());
        Draw();
        Draw();
    }
    Frames(1);
    EXPECT_EQ(Finish(other.Path()), stepsOnly);
}

}  // namespace
