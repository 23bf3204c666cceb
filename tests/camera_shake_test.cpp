// The camera shake on the real scene: its countdown runs on real time, its glide back on game time.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/CameraShake.h"
#include "Scripts/PixelBoard.h"
#include "tests/TestSupport.h"

namespace {

float Distance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(CameraShakeTiming, AStoppedGameEndsTheShakeOnRealTimeButHoldsTheCameraUntilGameTimeRuns) {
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
    const Vector3 held = camera.LocalPosition();
    session->RunFrames(10);
    EXPECT_EQ(camera.LocalPosition(), held) << "the shake is over and the glide waits for game time";
    EXPECT_LE(Distance(held, rest), 0.7f + 1e-5f);

    engine.Time().SetTimeScale(1.0f);
    session->RunFrames(60);
    EXPECT_LT(Distance(camera.LocalPosition(), rest), 1e-3f);
}

}  // namespace
