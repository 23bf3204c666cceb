// The engine's promises: lifecycle order, routines and their waits, fixed steps, destroys, animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "engine/FixedScreen.h"
#include "tests/TestSupport.h"
#include "engine/Engine.h"

namespace {

// The shared log the tests compare against: Recorder, Witness, ExitRecorder, RecordedClip and Swap
// append to it as the engine calls them, so the order of its strings is the order of the calls. It
// is global because the components are built inside scene builders and clips, out of the test's
// direct reach. SetUp empties it, and a test clears it again just before the stretch of frames it
// wants to check.
std::vector<std::string> g_events;

// The tag is read when a callback runs, not when the component is added. While a scene is being
// built, callers set it after AddComponent returns and still expect "a.create", so creation must
// wait until the builder has finished. A change that ran OnCreate inside AddComponent during a
// build would log "r.create" instead.
class Recorder : public BehaviourOf<Recorder> {
public:
    std::string tag = "r";
    void OnCreate() override { g_events.push_back(tag + ".create"); }
    void OnEnable() override { g_events.push_back(tag + ".enable"); }
    void OnStart() override { g_events.push_back(tag + ".start"); }
    void OnFixedStep() override { g_events.push_back(tag + ".fixed"); }
    void OnFrameTick() override { g_events.push_back(tag + ".tick"); }
    void OnDisable() override { g_events.push_back(tag + ".disable"); }
};

// Sets a flag when the routine's frame is destroyed, so a test can see that a routine ended.
struct Sentinel {
    // Points into the test that started the routine, so it must outlive the routine's frame. The
    // flags are locals of a test body, which go before the fixture's engine does; the routine
    // therefore has to end while the test is still running.
    bool* gone;
    ~Sentinel() { *gone = true; }
};

// Its routines count their progress in steps: one for the part before the first wait and one for
// each time the engine resumes them. A test can thus tell "started", "still waiting" and "went on"
// apart by a number alone. The routines reach steps through this component, which must be alive
// whenever they are resumed.
class Stepper : public BehaviourOf<Stepper> {
public:
    int steps = 0;
    Routine GameWait(float s) {
        ++steps;
        co_await WaitForSeconds{s};
        ++steps;
    }
    // The twin of GameWait on the other clock: running both side by side shows which clock a wait
    // follows.
    Routine RealWait(float s) {
        ++steps;
        co_await WaitForRealSeconds{s};
        ++steps;
    }
    Routine Forever(bool* gone) {
        // A local of the coroutine, so it lives in the coroutine's frame. The loop below has no
        // exit, which means its destructor can run only when the engine destroys the suspended
        // frame; that is what makes the flag proof that the routine was dropped and not just left
        // unresumed.
        Sentinel guard{gone};
        for (;;) {
            ++steps;
            co_await WaitForFrame{};
        }
    }
};

// Members are destroyed in reverse order, so the engine, declared last, goes while the screen and
// the audio it was given are still alive. Keep it last when adding members it uses.
struct EngineFixture : ::testing::Test {
    FixedScreen screen;
    RecordingAudio audio;
    Services services;
    std::unique_ptr<Engine> engine;

    // May be called again within a test to start afresh. The new engine is then built before the
    // assignment destroys the old one, and that happens after the clear, so anything logged by the
    // old engine's teardown would stay in g_events; a test doing this must clear the log again
    // before it checks it.
    void SetUp() override {
        g_events.clear();
        services.audio = &audio;
        engine = std::make_unique<Engine>(services, screen);
    }
    // Runs whole frames of 1/30 s each. The frame counts below come from this: 3 frames make 0.1
    // s, 15 make 0.5 s and 30 make 1 s.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine->RunFrame(kHeadlessFrameSeconds);
    }
};

TEST_F(EngineFixture, LifecycleRunsCreateEnableStartThenFixedStepsBeforeTicks) {
    engine->LoadScene([](Scene& s) {
        auto& a = s.CreateObject("a").AddComponent<Recorder>();
        a.tag = "a";
    });
    // Loading runs creation and enabling at once, but the start is held back to the first frame,
    // which is why "a.start" heads the next list.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.create", "a.enable"}));
    g_events.clear();
    Frame();  // 1/30 s of game time owes one 0.02 s fixed step
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.start", "a.fixed", "a.tick"}));
    g_events.clear();
    Frame();  // the accumulator now holds 0.0467 s: two fixed steps, both before the tick
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.fixed", "a.fixed", "a.tick"}));
}

TEST_F(EngineFixture, InactiveObjectsAreCreatedOnlyWhenFirstShown) {
    SceneObject* hidden = nullptr;
    engine->LoadScene([&](Scene& s) {
        hidden = &s.CreateObject("hidden");
        hidden->AddComponent<Recorder>().tag = "h";
        // Hidden while the scene is still being built, so creation has not yet run for it. Hiding
        // it after LoadScene would be too late: "h.create" and "h.enable" would already be in the
        // log.
        hidden->SetActive(false);
    });
    Frame();
    EXPECT_TRUE(g_events.empty());
    hidden->SetActive(true);
    // Both callbacks come from inside SetActive, with no frame in between. The object has not
    // started when it is hidden again below, and it still gets its disable.
    EXPECT_EQ(g_events, (std::vector<std::string>{"h.create", "h.enable"}));
    hidden->SetActive(false);
    EXPECT_EQ(g_events.back(), "h.disable");
}

TEST_F(EngineFixture, RoutineFirstStepRunsInsideTheStartingCall) {
    Stepper* st = nullptr;
    engine->LoadScene([&](Scene& s) { st = &s.CreateObject("s").AddComponent<Stepper>(); });
    st->StartRoutine(st->GameWait(0.01f));
    // The count is 1 before any frame has run: StartRoutine itself carries the body to its first
    // co_await.
    EXPECT_EQ(st->steps, 1);
    Frame();
    EXPECT_EQ(st->steps, 2);  // a 0.01 s wait lasts exactly one frame at 30 frames per second
}

TEST_F(EngineFixture, GameTimeWaitStopsAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
    Stepper *game = nullptr, *real = nullptr;
    engine->LoadScene([&](Scene& s) {
        game = &s.CreateObject("g").AddComponent<Stepper>();
        real = &s.CreateObject("r").AddComponent<Stepper>();
    });
    // Set before either routine starts, so the game-time wait gathers nothing from its very
    // beginning.
    engine->Time().SetTimeScale(0.0f);
    game->StartRoutine(game->GameWait(0.5f));
    real->StartRoutine(real->RealWait(0.5f));
    // 30 frames are 1 s of real time, twice what RealWait needs, while game time has not moved.
    Frame(30);
    EXPECT_EQ(game->steps, 1);
    EXPECT_EQ(real->steps, 2);
    engine->Time().SetTimeScale(1.0f);
    // 16 frames give 0.533 s of game time, one frame more than the 15 that add up to 0.5 s. The
    // wait needs its full length here, which shows that the second spent at scale 0 did not count
    // towards it.
    Frame(16);
    EXPECT_EQ(game->steps, 2);
}

TEST_F(EngineFixture, TimeScaleZeroStopsFixedSteps) {
    engine->LoadScene([](Scene& s) { s.CreateObject("a").AddComponent<Recorder>().tag = "a"; });
    // Gets the start out of the way and leaves 0.0333 - 0.02 = 0.0133 s in the accumulator. That
    // is less than one fixed step, so no step is owed when the clock stops and a count of 0 is
    // exact.
    Frame();
    engine->Time().SetTimeScale(0.0f);
    g_events.clear();
    Frame(5);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a.fixed"), 0);
    // Frame ticks go on at time scale 0, one per frame; only the fixed steps depend on game time.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a.tick"), 5);
}

TEST_F(EngineFixture, RoutineEndsWithItsOwnerObject) {
    Stepper* st = nullptr;
    engine->LoadScene([&](Scene& s) { st = &s.CreateObject("s").AddComponent<Stepper>(); });
    bool gone = false;
    st->StartRoutine(st->Forever(&gone));
    Frame(3);
    // One step inside StartRoutine and one for each of the three frames.
    EXPECT_EQ(st->steps, 4);
    // The routine is tied to the object that owns the component it was started on. Destroying that
    // object has to drop the suspended frame as well, or a later frame would resume it with a
    // dangling component. After the frames below, st must not be used.
    engine->Destroy(st->Object());
    Frame(2);
    EXPECT_TRUE(gone);
    EXPECT_EQ(engine->LiveRoutineCount(), 0);
    EXPECT_EQ(engine->Find("s"), nullptr);
}

TEST_F(EngineFixture, RoutineEndsWhenItsOwnerIsHidden) {
    Stepper* st = nullptr;
    engine->LoadScene([&](Scene& s) { st = &s.CreateObject("s").AddComponent<Stepper>(); });
    bool gone = false;
    st->StartRoutine(st->Forever(&gone));
    // Hidden before the first frame, so the routine has not been resumed once: steps stays at the
    // 1 from StartRoutine, and the frame that follows discards it without running it.
    st->Object().SetActive(false);
    Frame();
    EXPECT_TRUE(gone);
    EXPECT_EQ(st->steps, 1);
}

TEST_F(EngineFixture, DelayedDestroyHappensOnTimeInGameTime) {
    engine->LoadScene([](Scene& s) { s.CreateObject("temp"); });
    engine->Destroy(*engine->Find("temp"), 0.5f);
    Frame(14);  // 0.467 s
    EXPECT_NE(engine->Find("temp"), nullptr);
    Frame(1);   // 0.5 s
    EXPECT_EQ(engine->Find("temp"), nullptr);
}

TEST_F(EngineFixture, DestroyIsDeferredToTheEndOfTheFrame) {
    engine->LoadScene([](Scene& s) { s.CreateObject("x"); });
    SceneObject* x = engine->Find("x");
    engine->Destroy(*x);
    // Destroy marks the object at once but leaves it in the scene, so x may still be read and
    // still counts as an object here. The next frame removes it, and from then on the pointer must
    // not be followed.
    EXPECT_TRUE(x->IsDestroyed());
    EXPECT_EQ(engine->ObjectCount(), 1);
    Frame();
    EXPECT_EQ(engine->ObjectCount(), 0);
}

// Ends an object from within its own animation's callback. It goes through the deferred Destroy,
// so the Animation that is calling is still whole when OnStateExit returns to it.
class DestroyOnExit : public AnimationStateBehaviour {
public:
    void OnStateExit(Animation& a, const std::string&, int) override { a.GetScene().Destroy(a.Object()); }
};

TEST_F(EngineFixture, ClipThatEndsInADestroyingStateRemovesItsObject) {
    engine->LoadScene([](Scene& s) {
        SceneObject& tmpl = s.CreateObject("grain");
        auto& anim = tmpl.AddComponent<Animation>();
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Destroy";
        clip->length = 0.25f;
        clip->sample = [](SceneObject& o, float t) { o.SetAlpha(1.0f - t); };
        clip->stateBehaviours.push_back(std::make_shared<DestroyOnExit>());
        anim.AddTrigger("Destroy", clip);
        // The template is switched off twice, by its component and by its object, and a clone
        // takes over both settings. That is why the clone below must be shown and, separately,
        // have its animation enabled before the trigger is taken up.
        anim.SetEnabled(false);
        tmpl.SetActive(false);
    });
    SceneObject& grain = engine->Clone(*engine->Find("grain"), nullptr, {1, 2, 0});
    grain.SetActive(true);
    auto* anim = grain.GetComponent<Animation>();
    anim->SetTrigger("Destroy");
    Frame(3);
    EXPECT_FALSE(anim->IsPlaying());  // disabled: the trigger waits
    anim->SetEnabled(true);
    Frame(1);
    EXPECT_EQ(anim->CurrentState(), "Destroy");
    // The clip lasts 0.25 s, so it runs out within these frames; its exit behaviour destroys the
    // clone and the same stretch of frames removes it. From here anim and grain refer to an object
    // that is gone.
    Frame(8);  // 0.27 s
    EXPECT_EQ(engine->ObjectCount(), 1);  // only the template is left
}

TEST_F(EngineFixture, ReloadRebuildsEveryObject) {
    int builds = 0;
    // Reload calls this same builder a second time, so whatever it captures by reference, such as
    // builds, must still be alive then. This holds for any builder in a test that reloads.
    engine->LoadScene([&](Scene& s) {
        ++builds;
        s.CreateObject("a").AddComponent<Recorder>();
        s.CreateObject("b");
    });
    SceneObject* before = engine->Find("a");
    engine->Find("b")->SetName("renamed");
    engine->Reload();
    Frame();
    EXPECT_EQ(builds, 2);
    EXPECT_NE(engine->Find("b"), nullptr);
    // The new name was given to the old object and not to the builder, so it goes with the old
    // scene. If it were still found, the reload would have reused objects instead of making them
    // anew.
    EXPECT_EQ(engine->Find("renamed"), nullptr);
    EXPECT_EQ(engine->ObjectCount(), 2);
    (void)before;
}

// A board's grains have no behaviours, sounds or buttons: the engine passes them over when their
// parent is disabled and frees them a few hundred a frame once they have left. What the scene
// shows must not change for it: a behaviour or a routine anywhere below such objects still hears
// of the disabling, a sound stops as its object leaves, and every left object is freed in time.
TEST_F(EngineFixture, ObjectsLeaveAtOnceThoughTheirMemoryIsFreedOverFrames) {
    // More than three frames' worth of grains, so freeing has to spread over several frames
    // however the rest of the scene is counted.
    constexpr int kGrains = 3 * static_cast<int>(Engine::kFreedPerFrame) + 5;
    AudioSource* voice = nullptr;
    engine->LoadScene([&](Scene& s) {
        // First, so that it would be freed last of all if it were left to wait with the grains.
        voice = &s.CreateObject("voice", &s.CreateObject("quiet")).AddComponent<AudioSource>();
        SceneObject& board = s.CreateObject("board");
        SceneObject& grain = s.CreateObject("grain", &board);
        grain.AddComponent<SpriteView>();
        grain.AddComponent<Animation>();
        s.CreateObject("speck", &grain);  // a grain with a child of its own
        for (int i = 0; i < kGrains; ++i) s.Clone(grain, &board, {});
        // Puts the one behaviour under two objects that have none, "plain" and "mid". A disabling
        // walk that looked no further than an object's direct children would miss it.
        SceneObject& mid = s.CreateObject("mid", &s.CreateObject("plain", &board));
        s.CreateObject("deep", &mid).AddComponent<Recorder>().tag = "deep";
    });
    auto clip = std::make_shared<AudioClip>();
    clip->name = "pop";
    clip->samples.assign(44100, 0.0f);
    voice->clip = clip;
    voice->Play();
    Frame();
    g_events.clear();

    // Half the grains go in one frame: they leave their parent then, and the rest stays whole.
    SceneObject* board = engine->Find("board");
    // Counted before anything is destroyed and used as the loop's bound. Destroy leaves the list
    // of children as it is until the frame ends, so the indices do not shift while the loop steps
    // over every second child.
    const std::size_t before = board->Children().size();
    std::size_t destroyed = 0;
    for (std::size_t i = 0; i < before; i += 2)
        if (board->Children()[i]->Name() == "grain") {
            engine->Destroy(*board->Children()[i]);
            ++destroyed;
        }
    Frame();
    EXPECT_EQ(board->Children().size(), before - destroyed);
    for (const auto& child : board->Children()) EXPECT_FALSE(child->IsDestroyed());
    // About one and a half times kFreedPerFrame grains were destroyed, each with a speck below it,
    // so a single frame cannot have freed them all. They have left the board nonetheless, as the
    // checks above show.
    EXPECT_TRUE(engine->FreeingPending());

    g_events.clear();
    engine->Reload();
    Frame();
    // Fixed steps and ticks are dropped because how many there are depends on the accumulator;
    // what matters is the order of the rest. There is no "deep.start" in the expected list: the
    // reload takes place during the frame, too late for the rebuilt objects to start in it.
    std::erase_if(g_events, [](const std::string& e) { return e == "deep.fixed" || e == "deep.tick"; });
    EXPECT_EQ(g_events, (std::vector<std::string>{"deep.disable", "deep.create", "deep.enable"}));
    ASSERT_FALSE(audio.Cues().empty());
    EXPECT_TRUE(audio.Cues().back().stopped) << "the voice stops with the reload, not when it is freed";
    // Each of the kGrains clones and their original has a speck, which gives 2 * (kGrains + 1).
    // The six others are quiet, voice, board, plain, mid and deep. Old objects that still wait to
    // be freed must not be counted.
    EXPECT_EQ(engine->ObjectCount(), 2 * (kGrains + 1) + 6);
    EXPECT_TRUE(engine->FreeingPending());
    // The old scene had 2 * (kGrains + 1) + 6 objects, which is 6 * kFreedPerFrame + 18. Even if
    // each child counts by itself, eight frames are enough.
    Frame(8);
    EXPECT_FALSE(engine->FreeingPending()) << "a reload's leftovers are freed within a few frames";
}

// Whether a disabling walk may pass over a subtree is kept up as objects come and go; each case
// changes the tree under a plain "top" and then hides it, and the behaviour (or routine) that is
// left below must still be reached.
TEST_F(EngineFixture, DisablingReachesEveryBehaviourAndRoutineBelowPlainObjects) {
    enum class Change { Built, AddedLater, Cloned, SiblingDestroyed, SiblingDestroyedAtOnce, RoutineOnPlainObject };
    for (Change change : {Change::Built, Change::AddedLater, Change::Cloned, Change::SiblingDestroyed,
                          Change::SiblingDestroyedAtOnce, Change::RoutineOnPlainObject}) {
        SCOPED_TRACE(static_cast<int>(change));
        // Gives each case an engine of its own, so objects and routines left by the case before
        // cannot affect it.
        SetUp();
        SceneObject* top = nullptr;
        SceneObject* leaf = nullptr;
        engine->LoadScene([&](Scene& s) {
            top = &s.CreateObject("top");
            leaf = &s.CreateObject("leaf", &s.CreateObject("middle", top));
            if (change != Change::AddedLater && change != Change::RoutineOnPlainObject)
                leaf->AddComponent<Recorder>().tag = "leaf";
            // A second behaviour directly under top. The two cases that destroy it check that
            // taking it away does not also write off the leaf, which sits one level deeper.
            s.CreateObject("sibling", top).AddComponent<Recorder>().tag = "sibling";
        });
        Frame();
        bool routineGone = false;
        Stepper* stepper = nullptr;
        switch (change) {
            case Change::Built: break;
            // Added to a live scene, so the create event may come before the tag is set. The check
            // looks only for the later "leaf.disable", by which time the tag is in place.
            case Change::AddedLater: leaf->AddComponent<Recorder>().tag = "leaf"; break;
            case Change::Cloned: {
                // Copies the middle with its leaf and then destroys the original, relying on the
                // copy being added after the existing children so that index 0 is still the
                // original. The leaf pointer must move to the copy because the old leaf goes with
                // the next frame. The log is cleared after that frame, so the "leaf.disable" found
                // later can only be the copy's.
                SceneObject& copy = engine->Clone(*top->Children()[0], top, {});
                engine->Destroy(*top->Children()[0]);
                leaf = copy.Children()[0].get();
                break;
            }
            case Change::SiblingDestroyed: engine->Destroy(*top->FindChild("sibling")); break;
            case Change::SiblingDestroyedAtOnce: engine->DestroyImmediate(*top->FindChild("sibling")); break;
            case Change::RoutineOnPlainObject:
                stepper = &engine->CreateObject("stepper").AddComponent<Stepper>();
                // The routine's body belongs to a component on "stepper", which is outside top and
                // stays active, but its owner is the leaf. Hiding top must therefore end it
                // through the owner, although the leaf has no behaviour that would mark it as
                // worth visiting.
                engine->StartRoutine(*leaf, stepper->Forever(&routineGone));
                break;
        }
        // Lets deferred destroys finish and new behaviours start, so that top is hidden in a
        // settled tree.
        Frame();
        g_events.clear();
        top->SetActive(false);
        Frame();
        if (change == Change::RoutineOnPlainObject) {
            EXPECT_TRUE(routineGone);
            EXPECT_EQ(engine->LiveRoutineCount(), 0);
        } else {
            EXPECT_NE(std::find(g_events.begin(), g_events.end(), "leaf.disable"), g_events.end()) << ::testing::PrintToString(g_events);
        }
        (void)stepper;
    }
}

TEST_F(EngineFixture, CameraConvertsScreenPointsToWorldAndBack) {
    engine->LoadScene([](Scene& s) {
        SceneObject& c = s.CreateObject("cam");
        c.SetLocalPosition({2.0f, 3.0f, -10.0f});
        auto& cam = c.AddComponent<Camera>();
        // Half the height of the view in world units: the top edge of the screen is 3 + 4 = 7, as
        // checked below. Eight units over 1920 pixels make 240 pixels to a unit.
        cam.orthographicSize = 4.0f;
        s.SetMainCamera(&cam);
    });
    Camera* cam = engine->MainCamera();
    const Vector2 centre = cam->ScreenToWorld({540.0f, 960.0f});
    EXPECT_FLOAT_EQ(centre.x, 2.0f);
    EXPECT_FLOAT_EQ(centre.y, 3.0f);
    const Vector2 top = cam->ScreenToWorld({540.0f, 0.0f});
    EXPECT_FLOAT_EQ(top.y, 7.0f);
    // Screen y grows downwards and world y upwards, so world y 1, two units below the camera,
    // lands at 960 + 2 * 240 = 1440. The check goes there and back, with a small tolerance because
    // float rounding enters both ways.
    const Vector2 back = cam->WorldToScreen({1.0f, 1.0f});
    const Vector2 again = cam->ScreenToWorld(back);
    EXPECT_NEAR(again.x, 1.0f, 1e-5);
    EXPECT_NEAR(again.y, 1.0f, 1e-5);
}


// Records every callback, the app lifecycle included, and starts a routine from its frame tick when asked.
class Witness : public BehaviourOf<Witness> {
public:
    std::string tag = "w";
    bool routineFromTick = false;
    void OnCreate() override { g_events.push_back(tag + ".create"); }
    void OnStart() override { g_events.push_back(tag + ".start"); }
    void OnFixedStep() override { g_events.push_back(tag + ".fixed"); }
    void OnFrameTick() override {
        g_events.push_back(tag + ".tick");
        if (routineFromTick) {
            // Cleared before the routine starts, so a later tick does not start another one.
            routineFromTick = false;
            StartRoutine(NextFrame());
        }
    }
    void OnPause(bool p) override { g_events.push_back(tag + (p ? ".pause" : ".resume")); }
    void OnFocus(bool f) override { g_events.push_back(tag + (f ? ".focus" : ".unfocus")); }
    void OnQuit() override { g_events.push_back(tag + ".quit"); }
    // Its first event is logged from inside the tick that starts it and its second when the engine
    // resumes it, so the log shows which frame each half ran in.
    Routine NextFrame() {
        g_events.push_back(tag + ".step1");
        co_await WaitForFrame{};
        g_events.push_back(tag + ".step2");
    }
};

TEST_F(EngineFixture, ParentAndChildKeepOneOrderFromCreateToFrameTick) {
    engine->LoadScene([](Scene& s) {
        SceneObject& parent = s.CreateObject("parent");
        parent.AddComponent<Witness>().tag = "p";
        s.CreateObject("child", &parent).AddComponent<Witness>().tag = "c";
        s.CreateObject("other").AddComponent<Witness>().tag = "o";
    });
    Frame();
    // Each phase goes through all three objects before the next phase begins, and within a phase
    // the parent comes before its child and the child before the next root object. Witness does
    // not record enabling, so the log goes from create straight to start.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.create", "c.create", "o.create", "p.start", "c.start", "o.start",
                                                  "p.fixed", "c.fixed", "o.fixed", "p.tick", "c.tick", "o.tick"}));
}

TEST_F(EngineFixture, ARoutineStartedInAFrameTickWaitsForTheNextFrameToGoOn) {
    Witness* w = nullptr;
    engine->LoadScene([&](Scene& s) { w = &s.CreateObject("w").AddComponent<Witness>(); });
    Frame();
    // Takes the log and empties it, so each call returns what happened since the last one. Fixed
    // steps are removed because a frame may owe one or two of them.
    const auto withoutFixed = [] {
        std::vector<std::string> e = g_events;
        std::erase(e, "w.fixed");
        g_events.clear();
        return e;
    };
    g_events.clear();
    w->routineFromTick = true;
    Frame();
    EXPECT_EQ(withoutFixed(), (std::vector<std::string>{"w.tick", "w.step1"})) << "not resumed in the frame it paused";
    Frame();
    // The tick comes before the resumed half: routines waiting for a frame go on after the frame
    // ticks. One started in a tick would therefore be resumed in that same frame unless the engine
    // held it back.
    EXPECT_EQ(withoutFixed(), (std::vector<std::string>{"w.tick", "w.step2"}));
}

TEST_F(EngineFixture, RealTimeClipsRunAtTimeScaleZeroAndGameTimeClipsWait) {
    Animation *real = nullptr, *game = nullptr;
    engine->LoadScene([&](Scene& s) {
        for (ClipTime time : {ClipTime::Real, ClipTime::Game}) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = "Show";
            clip->length = 0.5f;
            clip->time = time;
            auto& a = s.CreateObject(time == ClipTime::Real ? "real" : "game").AddComponent<Animation>();
            a.AddTrigger("Show", clip);
            (time == ClipTime::Real ? real : game) = &a;
        }
    });
    engine->Time().SetTimeScale(0.0f);
    real->SetTrigger("Show");
    game->SetTrigger("Show");
    Frame(10);  // a third of a second of real time, none of game time
    EXPECT_NEAR(real->StateTime(), 10.0 / 30.0, 1e-4);
    // The game-time clip has taken up its trigger and entered its state, as the check of
    // CurrentState below confirms, but stays at time 0.
    EXPECT_EQ(game->StateTime(), 0.0f);
    // Brings the real-time clip to 16 frames, or 0.533 s, past its length of 0.5 s.
    Frame(6);
    EXPECT_FALSE(real->IsPlaying());
    EXPECT_EQ(game->CurrentState(), "Show");
    engine->Time().SetTimeScale(1.0f);
    // 15 frames are the clip's full 0.5 s, counted from when the clock was released and not from
    // when the trigger was fired.
    Frame(15);
    EXPECT_FALSE(game->IsPlaying());
}

// Grains under one parent share one look at whether that parent is shown; a clip that hides the
// parent part-way through the frame's pass must still stop its later siblings that same frame.
TEST_F(EngineFixture, AClipThatHidesItsParentStopsTheSiblingsAfterItInTheSameFrame) {
    std::vector<Animation*> anims;
    SceneObject* parent = nullptr;
    engine->LoadScene([&](Scene& s) {
        parent = &s.CreateObject("board");
        for (int i = 0; i < 3; ++i) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = "Play";
            clip->length = 1.0f;
            if (i == 1)
                clip->sample = [](SceneObject& o, float t) {
                    // A clip is also sampled at 0 when it is entered. Without this condition the
                    // parent would be hidden on entry and not during the advance, which is the
                    // moment under test.
                    if (t > 0.0f) o.Parent()->SetActive(false);
                };
            auto& a = s.CreateObject("grain" + std::to_string(i), parent).AddComponent<Animation>();
            a.AddTrigger("Play", clip);
            anims.push_back(&a);
        }
    });
    for (Animation* a : anims) a->SetTrigger("Play");
    Frame();
    // The first grain comes before the one that hides the parent, so it has already advanced in
    // this pass; the second advances and then hides. Only the third is left to be stopped, which
    // makes the order of creation part of the test.
    EXPECT_GT(anims[0]->StateTime(), 0.0f);
    EXPECT_GT(anims[1]->StateTime(), 0.0f);
    EXPECT_EQ(anims[2]->StateTime(), 0.0f) << "advanced under a parent hidden earlier in the same pass";
    EXPECT_FALSE(parent->ActiveSelf());
}

TEST_F(EngineFixture, AClipThatHidesAtItsEndHidesOnlyWhenItRunsOut) {
    Animation* anim = nullptr;
    engine->LoadScene([&](Scene& s) {
        auto timed = std::make_shared<AnimationClip>();
        timed->name = "Start";
        timed->length = 0.5f;
        timed->time = ClipTime::Real;
        timed->hideAtEnd = true;
        auto other = std::make_shared<AnimationClip>();
        other->name = "Other";
        other->length = 0.5f;
        anim = &s.CreateObject("offer").AddComponent<Animation>();
        anim->AddTrigger("Start", timed);
        anim->AddTrigger("Other", other);
    });
    SceneObject& offer = anim->Object();

    // Cut short by another trigger, or paused while its object is hidden and shown again: still there.
    anim->SetTrigger("Start");
    Frame(5);
    // Leaves "Start" after 5 frames, 0.167 s of its 0.5 s. The state is exited, but not because
    // the clip ran out, so hideAtEnd must not act.
    anim->SetTrigger("Other");
    Frame(1);
    EXPECT_TRUE(offer.ActiveSelf());
    anim->SetTrigger("Start");
    Frame(5);
    offer.SetActive(false);
    // A full second of real time, twice the clip's length: a clip that kept running under a hidden
    // object would have ended in it.
    Frame(30);
    offer.SetActive(true);
    anim->SetTrigger("Start");
    // 13 frames after the new trigger are 0.433 s, still short of the end. The 5 frames played
    // before hiding must not be added, since 18 frames would be 0.6 s and the offer would be gone;
    // firing the trigger starts the clip from 0 again.
    Frame(13);
    EXPECT_TRUE(offer.ActiveSelf());
    EXPECT_EQ(anim->CurrentState(), "Start");

    // Run to its end, even at time scale 0: hidden, and idle.
    engine->Time().SetTimeScale(0.0f);
    // Makes 15 frames since the restart, exactly 0.5 s. The clip runs on real time, so the time
    // scale does not hold it up.
    Frame(2);
    EXPECT_FALSE(offer.ActiveSelf());
    EXPECT_FALSE(anim->IsPlaying());
}

// Records each clip's entry (its pose at 0) and each state exit, in order.
class ExitRecorder : public AnimationStateBehaviour {
public:
    void OnStateExit(Animation&, const std::string& state, int) override { g_events.push_back(state + ".exit"); }
};

AnimationClipRef RecordedClip(const std::string& name, float length = 1.0f) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    // Captures the name by copy because the clip outlives this call. Entry is recognised by a time
    // of exactly 0, the pose sampled when a clip is taken up; samples after an advance have a
    // larger time and log nothing.
    clip->sample = [name](SceneObject&, float t) {
        if (t == 0.0f) g_events.push_back(name + ".enter");
    };
    clip->stateBehaviours.push_back(std::make_shared<ExitRecorder>());
    return clip;
}

// Fired triggers are taken up at the next advance in the order fired, each once; a name fired before
// it has a clip plays if one comes first; reset takes a trigger back wherever it stands in the list.
TEST_F(EngineFixture, TriggersPlayInTheOrderFiredEachOnce) {
    // fire runs between two frames on an animation that is already live; events and state are what
    // a single further frame must leave behind.
    struct Case {
        const char* name;
        std::function<void(Animation&)> fire;
        std::vector<std::string> events;
        std::string state;
    };
    const std::vector<Case> cases = {
        {"two in turn", [](Animation& a) { a.SetTrigger("A"); a.SetTrigger("B"); },
         {"A.enter", "A.exit", "B.enter"}, "B"},
        {"the same twice", [](Animation& a) { a.SetTrigger("A"); a.SetTrigger("A"); }, {"A.enter"}, "A"},
        {"five, two reset", [](Animation& a) {
             for (const char* t : {"A", "B", "C", "D", "E"}) a.SetTrigger(t);
             a.ResetTrigger("B");
             a.ResetTrigger("D");
             // Firing a trigger that is already pending neither adds it twice nor moves it back.
             // With B and D taken out, the list is A, C, E.
             a.SetTrigger("A");  // still once, still first
         },
         {"A.enter", "A.exit", "C.enter", "C.exit", "E.enter"}, "E"},
        {"reset past the first three, then fired again", [](Animation& a) {
             for (const char* t : {"A", "B", "C", "D"}) a.SetTrigger(t);
             a.ResetTrigger("A");
             // After a reset the name is no longer pending, so firing it counts as new and puts it
             // at the end: A, B, C, D becomes B, C, D, A.
             a.SetTrigger("A");
         },
         {"B.enter", "B.exit", "C.enter", "C.exit", "D.enter", "D.exit", "A.enter"}, "A"},
        {"a name given its clip after it was fired", [](Animation& a) {
             a.SetTrigger("Late");
             // Two separate questions: HasTrigger asks whether the name has a clip,
             // IsTriggerPending whether it has been fired. Here the second is true before the
             // first.
             EXPECT_FALSE(a.HasTrigger("Late"));
             EXPECT_TRUE(a.IsTriggerPending("Late"));
             a.AddTrigger("Late", RecordedClip("Late"));
             EXPECT_TRUE(a.HasTrigger("Late"));
         },
         {"Late.enter"}, "Late"},
        {"a name that never gets a clip", [](Animation& a) {
             // Has no clip to play, so it must be passed over without an event and without holding
             // up B behind it.
             a.SetTrigger("Nothing");
             a.SetTrigger("B");
         },
         {"B.enter"}, "B"},
        {"fired while disabled, played once enabled", [](Animation& a) {
             a.SetEnabled(false);
             a.SetTrigger("C");
         },
         {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation* anim = nullptr;
        engine->LoadScene([&](Scene& s) {
            anim = &s.CreateObject("player").AddComponent<Animation>();
            for (const char* t : {"A", "B", "C", "D", "E"}) anim->AddTrigger(t, RecordedClip(t));
        });
        Frame(1);
        g_events.clear();
        c.fire(*anim);
        // One frame works through the whole list. Each clip lasts 1 s, so an exit in the log means
        // the next trigger cut it short, not that it ran out; the last one entered is still
        // playing.
        Frame(1);
        EXPECT_EQ(g_events, c.events);
        EXPECT_EQ(anim->CurrentState(), c.state);
        EXPECT_FALSE(anim->IsTriggerPending("A"));
    }
    // The last case's trigger waited for the enabling.
    Animation* anim = engine->Find("player")->GetComponent<Animation>();
    // Still waiting after a frame spent disabled, and looked up again because the loop's own
    // pointer is out of scope.
    EXPECT_TRUE(anim->IsTriggerPending("C"));
    anim->SetEnabled(true);
    Frame(1);
    EXPECT_EQ(anim->CurrentState(), "C");
}

// A clone shares its original's clips until either changes them; a clip given another in its place
// while it plays (or while it is leaving) plays on to its end.
TEST_F(EngineFixture, ClonesKeepTheirOwnTriggersAndAReplacedClipPlaysOut) {
    Animation* original = nullptr;
    Animation* solo = nullptr;
    engine->LoadScene([&](Scene& s) {
        original = &s.CreateObject("grain").AddComponent<Animation>();
        original->AddTrigger("A", RecordedClip("A", 0.1f));
        solo = &s.CreateObject("solo").AddComponent<Animation>();
        solo->AddTrigger("A", RecordedClip("A", 0.1f));
    });
    Animation* copy = engine->Clone(original->Object(), nullptr, {0, 0, 0}).GetComponent<Animation>();
    // Fired on the copy alone. The original's list of pending triggers, and below its set of
    // clips, must stay as they were, even though both began with the same ones.
    copy->SetTrigger("Unknown");
    copy->AddTrigger("B", RecordedClip("B", 0.1f));
    EXPECT_FALSE(original->IsTriggerPending("Unknown"));
    EXPECT_FALSE(original->HasTrigger("Unknown"));
    EXPECT_FALSE(original->HasTrigger("B"));
    EXPECT_TRUE(copy->HasTrigger("A"));

    // Replaced while playing, with nothing else holding the old clip: it runs out, its exit the old
    // one's; the new clip plays the next time.
    solo->SetTrigger("A");
    Frame(1);
    // The test keeps no reference to the old clip, so this takes away the trigger's hold on it
    // while it plays. The animation must hold the clip it is playing by itself.
    solo->AddTrigger("A", RecordedClip("A2", 0.1f));
    EXPECT_EQ(solo->CurrentState(), "A");
    g_events.clear();
    // With the frame before the swap, five frames in all, more than the three that make 0.1 s. The
    // old clip ends and the new one is not entered, because a replacement is not a trigger.
    Frame(4);
    EXPECT_EQ(g_events, (std::vector<std::string>{"A.exit"}));
    solo->SetTrigger("A");
    g_events.clear();
    Frame(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"A2.enter"}));
    // Lets A2 run out before the next part, so that its exit does not end up among the events of
    // S.
    Frame(4);

    // Replaced by its own state exit: the exit runs to its end on the clip it began with.
    struct Swap : AnimationStateBehaviour {
        void OnStateExit(Animation& a, const std::string& state, int) override {
            // Replaces the clip whose list of behaviours is being walked at this moment. If that
            // released the old clip, the rest of the walk would read freed memory.
            a.AddTrigger("S", RecordedClip("S2", 0.1f));
            g_events.push_back(state + ".swapped");
        }
    };
    auto swapping = std::make_shared<AnimationClip>(*RecordedClip("S", 0.1f));
    // Put in front of the ExitRecorder, so one more behaviour is still to run after the swap. Its
    // "S.exit" following "S.swapped" is the evidence that the old list was walked to its end;
    // added at the back, the swap would leave nothing to observe.
    swapping->stateBehaviours.insert(swapping->stateBehaviours.begin(), std::make_shared<Swap>());
    // Moved in, so the test holds no reference that would keep the old clip alive and hide a
    // lifetime mistake.
    solo->AddTrigger("S", std::move(swapping));
    solo->SetTrigger("S");
    g_events.clear();
    Frame(5);
    EXPECT_EQ(g_events, (std::vector<std::string>{"S.enter", "S.swapped", "S.exit"}));
    solo->SetTrigger("S");
    g_events.clear();
    Frame(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"S2.enter"}));
}

TEST(EngineStalls, ALongFrameCountsAtMostAQuarterSecondAndRunsEveryStepItOwes) {
    // One frame on a new engine, whose accumulator is empty: the steps owed are the counted time
    // divided by 0.02 s, rounded down. A frame of 0.1 s owes 5; one of 0.3 s counts as 0.25 s and
    // owes 12, with 0.01 s left over. Zero and negative frames add no time and no steps.
    struct Case {
        double realStep;
        int fixedSteps;
        double counted;  // seconds added to real and game time
    };
    const Case cases[] = {
        {1.0 / 30.0, 1, 1.0 / 30.0}, {0.1, 5, 0.1}, {0.25, 12, 0.25}, {0.3, 12, 0.25}, {5.0, 12, 0.25}, {0.0, 0, 0.0}, {-1.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.realStep);
        g_events.clear();
        FixedScreen screen;
        RecordingAudio audio;
        Services services;
        services.audio = &audio;
        // Made inside the loop, so no leftover time passes from one case to the next, and declared
        // after the screen and the audio so that it is destroyed before them.
        Engine engine(services, screen);
        engine.LoadScene([](Scene& s) { s.CreateObject("a").AddComponent<Witness>().tag = "a"; });
        engine.RunFrame(c.realStep);
        EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "a.fixed"), c.fixedSteps);
        EXPECT_NEAR(engine.GameClock().RealTime(), c.counted, 1e-9);
        EXPECT_NEAR(engine.GameClock().GameTime(), c.counted, 1e-9);
    }
}

TEST_F(EngineFixture, PauseFocusAndQuitReachOnlyBehavioursThatGetFrameTicks) {
    Witness *disabled = nullptr, *dying = nullptr;
    SceneObject *hidden = nullptr, *late = nullptr;
    engine->LoadScene([&](Scene& s) {
        s.CreateObject("live").AddComponent<Witness>().tag = "live";
        disabled = &s.CreateObject("disabled").AddComponent<Witness>();
        disabled->tag = "disabled";
        hidden = &s.CreateObject("hidden");
        hidden->AddComponent<Witness>().tag = "hidden";
        dying = &s.CreateObject("dying").AddComponent<Witness>();
        dying->tag = "dying";
        late = &s.CreateObject("late");
        late->AddComponent<Witness>().tag = "late";
        late->SetActive(false);
    });
    // Before the first frame nobody has started: a pause then reaches nobody.
    engine->SendPause(true);
    EXPECT_EQ(std::count_if(g_events.begin(), g_events.end(), [](const std::string& e) { return e.ends_with(".pause"); }), 0);
    Frame();
    g_events.clear();
    disabled->SetEnabled(false);
    hidden->SetActive(false);
    // Destroyed but not yet removed, since no frame follows: the object is still in the scene and
    // must be skipped because of its mark.
    engine->Destroy(dying->Object());
    late->SetActive(true);  // created now, not started until the next frame
    engine->SendPause(true);
    engine->SendPause(false);
    engine->SendFocus(false);
    engine->SendQuit();
    // Of the five behaviours, "live" alone has started and is active, enabled and not marked for
    // destruction. "late.create" comes from SetActive and not from the app callbacks; having no
    // start yet, it hears nothing of the pause.
    EXPECT_EQ(g_events, (std::vector<std::string>{"late.create", "live.pause", "live.resume", "live.unfocus", "live.quit"}));
}

TEST_F(EngineFixture, TheLogAndTheRecordedCuesKeepTheNewestAndStayBounded) {
    // Declared before the log so that it is destroyed after it: the log is gone before its folder
    // is.
    TempDir dir;
    GameLog log;
    ASSERT_TRUE(log.OpenFile(dir.File("log.txt")));
    constexpr int kLines = 5 * static_cast<int>(GameLog::kKeptEntries) + 3;
    for (int i = 0; i < kLines; ++i) log.Info("line " + std::to_string(i));
    ASSERT_GE(log.Entries().size(), GameLog::kKeptEntries);
    // The list may grow past kKeptEntries before it is cut back, so the test accepts a range of
    // sizes, from kKeptEntries up to just under twice that.
    EXPECT_LT(log.Entries().size(), 2 * GameLog::kKeptEntries);
    EXPECT_EQ(log.Entries().back().text, "line " + std::to_string(kLines - 1));
    // Works back from the newest line by the number kept, so together with the check of the last
    // entry it shows that the oldest lines were dropped from the front.
    EXPECT_EQ(log.Entries().front().text, "line " + std::to_string(kLines - static_cast<int>(log.Entries().size())));
    // Read while the log is still open, so each line must have reached the file by the time Info
    // returns.
    const std::string file = ReadBytes(dir.File("log.txt"));
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), kLines) << "the file keeps every line";

    AudioSource* source = nullptr;
    engine->LoadScene([&](Scene& s) { source = &s.CreateObject("voice").AddComponent<AudioSource>(); });
    auto clip = std::make_shared<AudioClip>();
    clip->name = "pop";
    clip->samples.assign(4410, 0.0f);
    source->clip = clip;
    constexpr int kPlays = 5 * static_cast<int>(RecordingAudio::kKeptCues) + 1;
    for (int i = 0; i < kPlays; ++i) source->Play();  // each play stops the one before
    const auto& cues = audio.Cues();
    ASSERT_GE(cues.size(), RecordingAudio::kKeptCues);
    EXPECT_LT(cues.size(), 2 * RecordingAudio::kKeptCues);
    // Stopping a play has to find its cue even after older cues were dropped and the rest moved
    // up. A wrong index would leave one of these unstopped or stop the newest. Writing i + 1 <
    // size keeps the last cue out without subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < cues.size(); ++i) ASSERT_TRUE(cues[i].stopped) << i;
    EXPECT_FALSE(cues.back().stopped);
    EXPECT_EQ(cues.back().playId, source->PlayId());
    // One more stop after the list has been cut back several times: the source's current play must
    // still lead to the last cue.
    source->Stop();
    EXPECT_TRUE(cues.back().stopped);
}
}  // namespace
