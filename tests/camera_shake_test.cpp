// The camera shake on the real scene: its countdown and its glide back both run on real time, so a
// screen that stops the game (a milestone, an ad) never leaves the board shifted half off the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/CameraShake.h"
#include "Scripts/PixelBoard.h"
#include "tests/TestSupport.h"

namespace {

float Distance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(CameraShakeTiming, AStoppedGameEndsTheShakeAndBringsTheCameraBackOnRealTime) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    ASSERT_TRUE(session);
    session->RunFrames(1);
    Engine& engine = session->GetEngine();
    // The board would put the time scale back to 1 at its next frame tick.
    FindComponent<PixelBoard>(engine, "PixelBoard")->SetEnabled(false);
    SceneObject& camera = engine.MainCamera()->Object();
    auto* shake = camera.GetComponent<CameraShake>();
    ASSERT_NE(shake, nullptr);
    const Vector3 rest = camera.LocalPosition();

    shake->TriggerShake();
    engine.Time().SetTimeScale(0.0f);
    session->RunFrames(3);
    EXPECT_GT(Distance(camera.LocalPosition(), rest), 0.0f) << "shaking while the game is stopped";
    session->RunFrames(14);  // 17 frames: past the half second of real time
    EXPECT_LE(Distance(camera.LocalPosition(), rest), 0.7f + 1e-5f);
    // Time still stopped (a milestone screen is up): the camera glides back all the same.
    session->RunFrames(60);
    EXPECT_LT(Distance(camera.LocalPosition(), rest), 1e-3f);
    EXPECT_EQ(engine.Time().TimeScale(), 0.0f);
}

}  // namespace
