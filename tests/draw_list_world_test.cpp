// The world's part of the draw list is kept while nothing it read has changed: a whole game played
// headless, checked after every frame against a list built afresh, and a second list built from
// the same engine now and then, which must never show a world older than the engine's.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "engine/DrawList.h"
#include "tests/TestSupport.h"
#include "tests/sdl_support.h"

namespace {

// The picture a sprite draws, told by what it holds: a patterned copy is made by each list's own store.
bool SamePicture(const PictureRef* a, const PictureRef* b) {
    if (!a || !b) return a == b;
    if (a->get() == b->get()) return true;
    return *a && *b && (*a)->width == (*b)->width && (*a)->height == (*b)->height && (*a)->pixels == (*b)->pixels;
}

std::string Describe(const DrawList::Sprite& s) {
    std::ostringstream o;
    o << "order " << s.drawOrder << " picture " << (s.picture ? s.picture->get() : nullptr) << " at " << s.x0 << "," << s.y0 << " to " << s.x1
      << "," << s.y1 << " rgba " << int{s.color.r} << "," << int{s.color.g} << "," << int{s.color.b} << "," << int{s.color.a}
      << (s.onGrid ? " on the grid" : "");
    return o.str();
}

// Whether `kept` holds the world exactly as `walked`, a list built at the same moments that walked
// the scene every time: the sprites field by field, and the sand's picture, its grid, place and
// pixels. (A list built only now would be no reference: the sand's picture keeps its grid and only
// grows while the grid stays, so where it lies depends on the frames a list was built on.)
testing::AssertionResult SameWorld(const DrawList& kept, const DrawList& walked) {
    const auto& a = kept.Sprites();
    const auto& b = walked.Sprites();
    if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " sprites kept, " << b.size() << " now";
    for (std::size_t i = 0; i < a.size(); ++i) {
        const DrawList::Sprite& s = a[i];
        const DrawList::Sprite& t = b[i];
        if (s.drawOrder != t.drawOrder || !SamePicture(s.picture, t.picture) || s.x0 != t.x0 || s.y0 != t.y0 || s.x1 != t.x1 ||
            s.y1 != t.y1 || s.color.r != t.color.r || s.color.g != t.color.g || s.color.b != t.color.b || s.color.a != t.color.a ||
            s.onGrid != t.onGrid)
            return testing::AssertionFailure() << "sprite " << i << " of " << a.size() << " differs: kept " << Describe(s) << ", now "
                                               << Describe(t);
    }
    const DrawList::Cells& c = kept.Board();
    const DrawList::Cells& d = walked.Board();
    if (c.present != d.present) return testing::AssertionFailure() << "sand picture kept " << c.present << ", now " << d.present;
    if (!c.present) return testing::AssertionSuccess();
    if (c.first != d.first || c.cellWidth != d.cellWidth || c.cellHeight != d.cellHeight || c.originX != d.originX ||
        c.originY != d.originY || c.col0 != d.col0 || c.row0 != d.row0 || c.cols != d.cols || c.rows != d.rows)
        return testing::AssertionFailure() << "the sand's picture lies elsewhere: kept " << c.cols << "x" << c.rows << " at " << c.col0
                                           << "," << c.row0 << ", now " << d.cols << "x" << d.rows << " at " << d.col0 << "," << d.row0;
    if (c.pixels != d.pixels) {
        std::size_t i = 0;
        while (i < c.pixels.size() && c.pixels[i] == d.pixels[i]) ++i;
        return testing::AssertionFailure() << "sand pixel " << i << " kept " << std::hex << c.pixels.at(i) << ", now " << d.pixels.at(i);
    }
    return testing::AssertionSuccess();
}

// A list that walks the world on every build: one shift, by nothing, of the first root.
void BuildWalked(DrawList& list, const Engine& engine, DrawList::Shifts shifts = {}) {
    if (!engine.Roots().empty()) shifts.push_back({engine.Roots().front().get(), {0.0f, 0.0f}, DrawList::Shift::Shown::AsItIs});
    const std::uint64_t before = list.WorldVersion();
    list.Build(engine, std::move(shifts));
    EXPECT_NE(list.WorldVersion(), before) << "the reference list must walk";
}

// Checks every frame of a session through the engine's renderer, as a painter would ask.
class WorldWatch {
public:
    explicit WorldWatch(Engine& engine) : engine_(engine) {
        engine.SetRenderer([this](const Engine&) { Check(); });
    }
    ~WorldWatch() { engine_.SetRenderer(nullptr); }

    long long frames = 0;
    long long keptFrames = 0;    // the engine's list kept the world of the frame before
    long long walkedFrames = 0;  // and walked it again
    long long failures = 0;

private:
    void Check() {
        ++frames;
        if (frames % 400 == 0) engine_.SetColorBlindLook(!engine_.ColorBlindLook());
        const DrawList& list = engine_.BuildDrawList();
        // The same number is the same world: exactly the sprites and picture it had.
        if (list.WorldVersion() == lastVersion_) {
            ++keptFrames;
            Expect(list.Sprites().size() == lastSprites_.size() && list.Board().pixels == lastPixels_ &&
                       list.Board().version == lastCellsVersion_ && list.Board().changedX1 == list.Board().changedX0,
                   "a kept world changed under its number");
        } else {
            ++walkedFrames;
        }
        lastVersion_ = list.WorldVersion();
        lastSprites_ = list.Sprites();
        lastPixels_ = list.Board().pixels;
        lastCellsVersion_ = list.Board().version;
        BuildWalked(walked_, engine_);
        Expect(SameWorld(list, walked_), "the engine's list");
        // Asked again with nothing changed, the world is kept.
        Expect(engine_.BuildDrawList().WorldVersion() == lastVersion_, "a second build walked an unchanged world");

        // Another list of the same engine, built every third frame: it sees every change since its
        // own last build, whatever the engine's list has been through meanwhile. Now and then it
        // draws a drag between two steps (a shifted object), and after that the world as it stands.
        if (frames % 3 == 0) {
            if (frames % 21 == 0 && engine_.Find("PixelBoard")) {
                const DrawList::Shifts shifts{{engine_.Find("PixelBoard"), {0.3f, -0.2f}, DrawList::Shift::Shown::AsItIs}};
                second_.Build(engine_, shifts);
                BuildWalked(secondWalked_, engine_, shifts);
                Expect(SameWorld(second_, secondWalked_), "a shifted list");
            }
            second_.Build(engine_);
            BuildWalked(secondWalked_, engine_);
            Expect(SameWorld(second_, secondWalked_), "a second list");
        }
    }
    void Expect(const testing::AssertionResult& ok, const char* what) {
        if (ok) return;
        // The first few failures say where; a broken keep would fail every frame after.
        if (++failures <= 5) ADD_FAILURE() << what << " at frame " << frames << ": " << ok.message();
    }
    void Expect(bool ok, const char* what) { Expect(ok ? testing::AssertionSuccess() : testing::AssertionFailure(), what); }

    Engine& engine_;
    DrawList walked_, second_, secondWalked_;
    std::uint64_t lastVersion_ = 0;
    std::vector<DrawList::Sprite> lastSprites_;
    std::vector<std::uint32_t> lastPixels_;
    std::uint64_t lastCellsVersion_ = 0;
};

// The bot's games: drags, falls, clears with their vanishing grains, game overs, revives watched
// to their end and restarts, in both looks.
TEST(KeptWorld, ABotsGamesDrawAsAListBuiltAfreshEveryFrame) {
    TempDir dir;
    SessionConfig config;
    config.dataDir = dir.Path();
    config.seed = 8;
    std::string error;
    auto session = GameSession::Create(config, &error);
    ASSERT_TRUE(session) << error;
    WorldWatch watch(session->GetEngine());
    BotOptions options;
    options.games = 2;
    options.maxFrames = 9000;
    std::ostringstream out, errors;
    EXPECT_EQ(RunBot(*session, options, out, errors), 0) << errors.str();
    EXPECT_EQ(watch.failures, 0);
    // The run saw both: worlds kept (a board at rest, a screen waiting) and worlds walked again.
    EXPECT_GT(watch.keptFrames, 100) << out.str();
    EXPECT_GT(watch.walkedFrames, 100) << out.str();
    const std::string report = out.str();
    EXPECT_NE(report.find("\"revives\":"), std::string::npos);
    EXPECT_EQ(report.find("\"revives\": 0,"), std::string::npos) << "no revive was played: " << report;
    EXPECT_EQ(report.find("\"clears\": 0,"), std::string::npos) << "no clear was played: " << report;
}

// A bomb bought with gems, aimed, thrown, falling and blasting a hole that settles.
TEST(KeptWorld, ABombBoughtWithGemsDrawsAsAListBuiltAfreshEveryFrame) {
    TempDir dir;
    SessionConfig config;
    config.dataDir = dir.Path();
    std::string error;
    auto session = GameSession::Create(config, &error);
    ASSERT_TRUE(session) << error;
    WorldWatch watch(session->GetEngine());
    const ScriptReadResult read = ParseScript(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"pref": {"key": "TutorialSeen", "int": 1}}
{"pref": {"key": "Gems", "int": 200}}
{"press": "PlayButtonPressed"}
{"frames": 30}
{"drag": {"holder": 0, "world": [1.0, 3.0]}}
{"until": "idle", "max": 900}
{"drag": {"holder": 1, "world": [2.5, 3.0]}}
{"until": "idle", "max": 900}
{"press": "BuyBomb"}
{"frames": 60}
{"touch": "down", "id": 0, "world": [1.2, 0.4]}
{"frames": 1}
{"touch": "up", "id": 0, "world": [1.2, 0.4]}
{"until": "idle", "max": 900}
{"frames": 60}
)");
    ASSERT_TRUE(read.ok) << read.error;
    std::ostringstream errors;
    ScriptRunner runner(*session, errors);
    runner.Run(read.script);
    EXPECT_EQ(runner.ErrorCount(), 0) << errors.str();
    EXPECT_EQ(session->GetEngine().Prefs().GetInt("Gems"), 120) << "the bomb was bought";
    EXPECT_EQ(watch.failures, 0);
    EXPECT_GT(watch.keptFrames, 10);
}

// Each kind of edit, alone, on a board at rest: the next build shows it. One after another on one
// scene, each from where the last left it; each changes what is drawn, or it would prove nothing.
TEST(KeptWorld, EachKindOfEditAloneIsSeenByTheNextBuild) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    ASSERT_TRUE(session);
    session->RunFrames(40);
    Engine& engine = session->GetEngine();
    auto* board = FindComponent<PixelBoard>(engine, "PixelBoard");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(LaySand(*board, 12, [](int r, int c) { return (c / 9 + r / 4) % 3; }), 12 * 85);
    SceneObject* a = board->CellGrid().Grains()[5][10];
    SceneObject* b = board->CellGrid().Grains()[6][20];
    SceneObject* c = board->CellGrid().Grains()[7][30];
    SpriteView* holder = board->shapesHolder[1];
    ASSERT_TRUE(a && b && c && holder && holder->GetPicture());
    SpriteView& grain = *b->GetComponent<SpriteView>();
    SceneObject& camera = engine.MainCamera()->Object();
    SceneObject* extra = nullptr;

    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Edit> edits = {
        {"a grain moved", [&] { a->SetLocalPosition(a->LocalPosition() + Vector3{0.0f, 0.5f, 0.0f}); }},
        {"a grain scaled", [&] { a->SetLocalScale({0.5f, 0.5f}); }},
        {"a grain faded", [&] { a->SetAlpha(0.5f); }},
        {"a grain hidden", [&] { a->SetActive(false); }},
        {"a hidden grain shown", [&] { a->SetActive(true); }},
        {"a grain recoloured", [&] { grain.SetColor({0.1f, 0.2f, 0.9f, 1.0f}); }},
        {"a grain resized", [&] { grain.SetSize({0.08f, 0.05f}); }},
        {"a grain drawn later", [&] { grain.SetDrawOrder(99); }},
        {"a grain's sprite hidden", [&] { grain.SetShown(false); }},
        {"a grain's sprite shown", [&] { grain.SetShown(true); }},
        {"the colour-blind look on", [&] { engine.SetColorBlindLook(true); }},
        {"a grain's pattern", [&] { grain.SetPattern((grain.Pattern() + 1) % colorblind::kPatternCount); }},
        {"a grain's pattern colour", [&] { grain.SetPatternColor({0.9f, 0.9f, 0.1f, 1.0f}); }},
        {"a holder's pattern colour", [&] { holder->SetPatternColor({0.2f, 0.9f, 0.4f, 1.0f}); }},
        {"the colour-blind look off", [&] { engine.SetColorBlindLook(false); }},
        {"a holder's picture", [&] {
             for (const PictureRef& shape : board->shapeSprites)
                 if (shape != holder->GetPicture()) return holder->SetPicture(shape);
         }},
        {"a holder emptied", [&] { holder->SetPicture(nullptr); }},
        {"an empty holder drawn solid", [&] { holder->SetSolidWhenEmpty(true); }},
        {"a grain cloned onto the board", [&] { engine.Clone(*c, &board->Object(), c->LocalPosition() + Vector3{0.0f, 1.0f, 0.0f}); }},
        {"a grain destroyed", [&] { engine.Destroy(*c); }},
        {"a grain destroyed at once", [&] { engine.DestroyImmediate(*b); }},
        {"the board moved", [&] { board->Object().SetLocalPosition(board->Object().LocalPosition() + Vector3{0.1f, 0.0f, 0.0f}); }},
        {"the board faded out", [&] { board->Object().SetAlpha(0.0f); }},
        {"the board faded in", [&] { board->Object().SetAlpha(1.0f); }},
        {"a sprite on the board itself", [&] { board->Object().AddComponent<SpriteView>(); }},
        {"a new root with a sprite", [&] {
             extra = &engine.CreateObject("extra");
             extra->AddComponent<SpriteView>().SetSize({0.3f, 0.3f});
         }},
        {"the new root destroyed", [&] { engine.Destroy(*extra); }},
        {"no camera", [&] { engine.SetMainCamera(nullptr); }},
        {"the camera again", [&] { engine.SetMainCamera(camera.GetComponent<Camera>()); }},
    };

    DrawList walked;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const DrawList& before = engine.BuildDrawList();
        const std::uint64_t version = before.WorldVersion();
        ASSERT_EQ(engine.BuildDrawList().WorldVersion(), version) << "an unchanged world is kept";
        const std::vector<DrawList::Sprite> spritesBefore = before.Sprites();
        const std::vector<std::uint32_t> pixelsBefore = before.Board().pixels;
        std::vector<const Picture*> picturesBefore;
        for (const DrawList::Sprite& it : spritesBefore) picturesBefore.push_back(it.picture ? it.picture->get() : nullptr);
        edit.apply();
        const DrawList& after = engine.BuildDrawList();
        BuildWalked(walked, engine);
        EXPECT_NE(after.WorldVersion(), version);
        EXPECT_TRUE(SameWorld(after, walked));
        bool differs = spritesBefore.size() != walked.Sprites().size() || pixelsBefore != walked.Board().pixels;
        for (std::size_t i = 0; !differs && i < spritesBefore.size(); ++i) {
            const DrawList::Sprite& x = spritesBefore[i];
            const DrawList::Sprite& y = walked.Sprites()[i];
            differs = x.x0 != y.x0 || x.y0 != y.y0 || x.x1 != y.x1 || x.drawOrder != y.drawOrder ||
                      picturesBefore[i] != (y.picture ? y.picture->get() : nullptr) ||
                      x.color.r != y.color.r || x.color.b != y.color.b || x.color.a != y.color.a;
        }
        EXPECT_TRUE(differs) << "the edit changed nothing drawn";
    }
}

}  // namespace
