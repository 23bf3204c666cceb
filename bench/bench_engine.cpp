// The engine's own costs on a board-sized tree: destroying a big cleared region in one frame, and
// the making and unmaking of a dragged shape's preview beside thousands of settled grains.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "engine/Engine.h"
#include "engine/FixedScreen.h"

namespace {

// What a grain carries: a sprite, an animation and a small component of its own (the game's Pixel).
class GrainMark : public ComponentOf<GrainMark> {
public:
    int row = 0, col = 0, colorNum = 0;
};

// An engine holding a board and its hidden grain template, the way the game's scene has them.
struct GrainBoard {
    FixedScreen screen;
    RecordingAudio audio;
    Services services;
    std::unique_ptr<Engine> engine;
    SceneObject* board = nullptr;
    SceneObject* grain = nullptr;

    GrainBoard() {
        services.audio = &audio;
        engine = std::make_unique<Engine>(services, screen);
        engine->LoadScene([this](Scene& s) {
            board = &s.CreateObject("PixelBoard");
            grain = &s.CreateObject("pixel", board);
            grain->AddComponent<SpriteView>();
            grain->AddComponent<Animation>();
            grain->AddComponent<GrainMark>();
            grain->SetActive(false);
        });
    }
    // A shown grain on the board, cloned from the template as the game clones them.
    SceneObject& AddGrain() {
        SceneObject& g = engine->Clone(*grain, board, Vector3{});
        g.SetActive(true);
        return g;
    }
};

// A board of `kGrains` grains cloned from a template, as the game makes them; each iteration
// destroys `state.range(0)` of them spread over the board (every other grain and more) and runs
// the frame whose end removes them.
void BM_DestroyGrains(benchmark::State& state) {
    constexpr int kGrains = 6000;
    const int doomed = static_cast<int>(state.range(0));
    GrainBoard world;
    Engine& engine = *world.engine;
    std::vector<SceneObject*> grains;
    for (auto _ : state) {
        state.PauseTiming();
        while (static_cast<int>(grains.size()) < kGrains) grains.push_back(&world.AddGrain());
        engine.RunFrame(kHeadlessFrameSeconds);
        std::vector<SceneObject*> kept;
        std::vector<SceneObject*> gone;
        for (std::size_t i = 0; i < grains.size(); ++i)
            (static_cast<int>(gone.size()) < doomed && (i % 7 != 0) ? gone : kept).push_back(grains[i]);
        state.ResumeTiming();
        for (SceneObject* g : gone) engine.Destroy(*g);
        engine.RunFrame(kHeadlessFrameSeconds);
        state.PauseTiming();
        grains = std::move(kept);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyGrains)->Arg(3400)->Unit(benchmark::kMillisecond);

// A preview of `state.range(0)` grains cloned onto a board that already holds 5,000, then
// destroyed at once newest first, as a touch on a holder and its release do; each grain is also
// looked up for its own component once, as the preview's placing does.
void BM_PreviewGrains(benchmark::State& state) {
    constexpr int kSettled = 5000;
    const int shape = static_cast<int>(state.range(0));
    GrainBoard world;
    Engine& engine = *world.engine;
    for (int i = 0; i < kSettled; ++i) world.AddGrain();
    std::vector<SceneObject*> preview;
    for (auto _ : state) {
        for (int i = 0; i < shape; ++i) {
            SceneObject& g = world.AddGrain();
            g.GetComponent<GrainMark>()->col = i;
            preview.push_back(&g);
        }
        for (auto it = preview.rbegin(); it != preview.rend(); ++it) engine.DestroyImmediate(**it);
        preview.clear();
    }
    state.SetItemsProcessed(state.iterations() * shape);
}
BENCHMARK(BM_PreviewGrains)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
