// Drawing cost of a full board into the 1080 x 1920 offscreen surface of the software renderer:
// a frame painted whole (as after the surface was drawn over, or the layout changed); a frame of
// the board standing still (its draw list built, nothing painted again); a frame where one grain
// changed (painted only around it); both at once (the world walked again and painted whole); and
// whole again with one call per grain, against the batched
// runs, and in the colour-blind look (its patterns break rows of one shade into more runs); the
// window's way through an SDL renderer; and, as the yardstick a frame is held to, a plain copy of
// a surface of that size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "app/GameSession.h"
#include "backends/sdl/SdlOffscreen.h"
#include "tests/sdl_support.h"

namespace {

struct RenderFixture {
    std::string dir;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<OffscreenView> view;
    int grains = 0;

    // throughRenderer: drawn through SDL's software renderer's calls, as the window draws through
    // a GPU renderer, instead of painted straight into the surface's pixels.
    explicit RenderFixture(bool throughRenderer) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "grainline-bench-XXXXXX").string();
        dir = mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp/grainline-bench");
        SessionConfig config;
        config.dataDir = dir;
        std::string error;
        session = GameSession::Create(config, &error);
        if (!session) return;
        session->LoadScene();
        // Straight into play, as Play does once the tutorial has been seen.
        session->GetEngine().Find("MainMenuCanvas")->SetActive(false);
        session->GetEngine().Find("GameplayEssentials")->SetActive(true);
        session->RunFrames(40);  // the holders fill and the labels settle
        Engine& engine = session->GetEngine();
        auto* board = engine.Find("PixelBoard")->GetComponent<PixelBoard>();
        grains = LaySand(*board, PixelBoard::numRows, [](int r, int c) { return (c / 12 + r / 9) % 7; });
        // Every in-game label shows something, the popup included.
        engine.ForEachObject([](SceneObject& o) {
            if (auto* l = o.GetComponent<TextLabel>(); l && l->text.empty()) l->text = "12,345";
        });
        if (SceneObject* popup = engine.Find("ScoreIncHolder")) popup->SetAlpha(1.0f);
        view = OffscreenView::Create(1080, 1920, &error);
        if (view && throughRenderer) view->Renderer().SetDirectSurface(nullptr);
    }
    ~RenderFixture() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// What each frame paints.
enum class Frame {
    Whole,     // the board as it stands, painted whole every frame
    Still,     // the board as it stands: the draw list shows what the surface holds, nothing is painted
    OneGrain,  // one grain changes colour every frame: only the box around it is painted
    WholeAndOneGrain,  // both: the world walked again and the frame painted whole, the worst a frame meets
};

void BM_RenderFrame(benchmark::State& state, SceneRenderer::Batching batching, bool colorBlindLook, Frame frame,
                    bool throughRenderer = false) {
    static RenderFixture painted(false), rendered(true);
    RenderFixture& fixture = throughRenderer ? rendered : painted;
    if (!fixture.view) {
        state.SkipWithError("no offscreen view (fonts?)");
        return;
    }
    fixture.view->Renderer().SetBatching(batching);
    fixture.session->GetEngine().SetColorBlindLook(colorBlindLook);
    auto* board = fixture.session->GetEngine().Find("PixelBoard")->GetComponent<PixelBoard>();
    SpriteView* changing = board->CellGrid().Grains()[20][40]->GetComponent<SpriteView>();
    const Color was = changing->GetColor(), patternWas = changing->PatternColor();
    int frames = 0;
    long long paintedPixels = 0;
    for (auto _ : state) {
        if (frame == Frame::Whole || frame == Frame::WholeAndOneGrain) fixture.view->Renderer().Invalidate();
        if (frame == Frame::OneGrain || frame == Frame::WholeAndOneGrain) {
            const bool other = ++frames % 2 != 0;
            changing->SetColor(other ? Color{0.1f, 0.2f, 0.9f, 1.0f} : was);
            changing->SetPatternColor(other ? Color{0.1f, 0.2f, 0.9f, 1.0f} : patternWas);
        }
        const long long before = fixture.view->Renderer().PaintedFrames();
        fixture.view->Draw(fixture.session->GetEngine());
        benchmark::DoNotOptimize(fixture.view->PixelAt(540, 960));
        if (fixture.view->Renderer().PaintedFrames() != before) {
            const auto box = fixture.view->Renderer().LastPainted();
            paintedPixels += static_cast<long long>(box.x1 - box.x0) * (box.y1 - box.y0);
        }
    }
    changing->SetColor(was);
    changing->SetPatternColor(patternWas);
    state.counters["grains"] = fixture.grains;
    state.counters["calls"] = fixture.view->Renderer().LastSpriteCalls();
    // The share of the surface a frame paints, on average.
    if (!throughRenderer)
        state.counters["painted"] = static_cast<double>(paintedPixels) / static_cast<double>(std::max<std::int64_t>(1, state.iterations())) / (1080.0 * 1920.0);
}

BENCHMARK_CAPTURE(BM_RenderFrame, full, SceneRenderer::Batching::Batched, false, Frame::Whole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, still, SceneRenderer::Batching::Batched, false, Frame::Still)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, moving, SceneRenderer::Batching::Batched, false, Frame::OneGrain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, wholeAndMoving, SceneRenderer::Batching::Batched, false, Frame::WholeAndOneGrain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, perGrain, SceneRenderer::Batching::OneCallPerSprite, false, Frame::Whole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, colorBlind, SceneRenderer::Batching::Batched, true, Frame::Whole)->Unit(benchmark::kMillisecond);
// The window's way through an SDL renderer, here SDL's software one: the sand as one streaming
// texture, the rest as renderer calls, the whole frame drawn each time one grain changes. A GPU
// renderer is asked for this; a window on the software renderer paints its own pixels instead.
BENCHMARK_CAPTURE(BM_RenderFrame, throughRenderer, SceneRenderer::Batching::Batched, false, Frame::OneGrain, true)
    ->Unit(benchmark::kMillisecond);

// One surface copied whole onto another of the same size and format (SDL's plain copy), the
// least any frame that touches every pixel can cost.
void BM_SurfaceCopy(benchmark::State& state) {
    constexpr int w = 1080, h = 1920;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!from || !to) {
        state.SkipWithError("no memory for the surfaces");
    } else {
        SDL_FillRect(from, nullptr, 0xFF336699u);
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        for (auto _ : state) {
            SDL_BlitSurface(from, nullptr, to, nullptr);
            benchmark::DoNotOptimize(to->pixels);
            benchmark::ClobberMemory();
        }
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
}
BENCHMARK(BM_SurfaceCopy)->Name("BM_SurfaceCopy/1080x1920")->Unit(benchmark::kMillisecond);

}  // namespace
