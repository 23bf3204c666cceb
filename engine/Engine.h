// The engine: owns the scene tree, the behaviours, routines and animations, and runs frames.
//
// One frame, in this order (RunFrame):
//   input        a pick that the keyboard kept waiting goes in (see KeyboardPlay); the touch list
//                of this frame is built from the fingers the backend fed in; the
//                frame event sources raise their events; tapped buttons, then buttons asked for
//                by handler name, are pressed (see ButtonRouter);
//   starts       behaviours that became active since the last frame get their start;
//   fixed steps  as many 0.02 s steps of game time as are due (none while the time scale is 0);
//   starts       again, for behaviours activated by the fixed steps;
//   frame ticks  every active behaviour, in order;
//   routines     every routine whose wait is over takes its next step;
//   animations   clips advance; a clip that ends leaves its state (and may destroy its object);
//   destroys     delayed destroys that are due, then every destroy queued this frame: last, so that
//                nothing that ran this frame finds an object freed under it;
//   reload       a scene reload asked for during the frame;
//   focus        the keyboard's focus settles on the buttons the screen shows now (ButtonFocus);
//   render       the backend draws the scene;
//   freeing      a bounded number of objects that have left the scene are freed (see Bury).
//
// A frame's real step counts as at most EngineClock::kLongestFrame: a stall (a breakpoint, a
// minimised window) moves both clocks by that much, and every fixed step owed for it runs. This is
// the only cap; backends pass the real gap as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ButtonRouter.h"
#include "engine/DrawList.h"
#include "engine/EngineClock.h"
#include "engine/GameLog.h"
#include "engine/KeyboardPlay.h"
#include "engine/TouchQueue.h"
#include "engine/Overlays.h"
#include "engine/SceneObject.h"

class FrameEventSource;

class Engine final : public Scene {
public:
    using SceneBuilder = std::function<void(Scene&)>;
    using Renderer = std::function<void(const Engine&)>;

    Engine(Services services, const Screen& screen, std::string sceneName = "Game");
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The services are usually made after the engine, since they write to its log. The touch input
    // is always the engine's own (Input()); whatever `services.touches` holds is replaced.
    void SetServices(const Services& services);
    // Builds the scene with `builder` now and again at every reload.
    void LoadScene(SceneBuilder builder);
    // Runs one frame that lasted `realStep` seconds of real time.
    void RunFrame(double realStep);
    void SetRenderer(Renderer renderer) { renderer_ = std::move(renderer); }
    // The draw list of the scene as it stands (engine/DrawList.h), built anew by this call: a
    // painter builds it once for each frame it draws and replays it.
    // Between two steps, what a finger drags (FollowDrag) is drawn where the finger is now.
    const DrawList& BuildDrawList() const;
    // The list as last built.
    const DrawList& LastDrawList() const { return drawList_; }

    // The touch input: backends feed fingers in through it (TouchFeed) between frames.
    TouchQueue& Input() { return touches_; }
    const TouchQueue& Input() const { return touches_; }
    // The keyboard: backends feed keys in through it (KeyFeed) between frames; it plays them as a
    // finger of its own and as taps (KeyboardPlay), set up by the app with the board's layout.
    KeyFeed& Keys() { return keyboard_; }
    KeyboardPlay& Keyboard() { return keyboard_; }
    const KeyboardPlay& Keyboard() const { return keyboard_; }
    // Finds and presses the on-screen buttons, for taps and for presses by handler name.
    ButtonRouter& Buttons() { return buttons_; }
    const ButtonRouter& Buttons() const { return buttons_; }
    // A service that raises its events at the start of every frame; it must outlive the engine's frames.
    void AddEventSource(FrameEventSource& source) { eventSources_.push_back(&source); }

    // App lifecycle: pause(true when going to the background, false when back), focus, quit. Each
    // reaches the behaviours that get frame ticks - started, enabled, on an active object that is
    // not being destroyed - in the same order. A behaviour that has not started yet (a pause before
    // the first frame) misses them: its start, which runs before anything else it does, sees the
    // app as it stands then; so no behaviour acts on a pause before it has set itself up.
    void SendPause(bool paused);
    void SendFocus(bool focused);
    void SendQuit();

    EngineClock& GameClock() { return clock_; }
    const EngineClock& GameClock() const { return clock_; }
    GameLog& Logs() { return log_; }
    const GameLog& Logs() const { return log_; }
    int LiveRoutineCount() const;
    int ObjectCount() const;
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    bool ReloadPending() const { return reloadPending_; }
    // True while the scene builder runs: objects are assembled first and come alive together after,
    // so that every reference is set before the first create callback.
    bool Building() const { return building_; }
    // Counts every change that can alter which objects are active in the hierarchy (an object shown
    // or hidden, one added or destroyed at once): what was found active stays so while it stands.
    void NoteActivityChanged() { ++activityGeneration_; }
    // True while objects that have left the scene still wait to be freed.
    bool FreeingPending() const { return !buried_.empty(); }
    // How many left objects the end of a frame frees at most.
    static constexpr std::size_t kFreedPerFrame = 256;

    // Scene.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr) override;
    SceneObject& Clone(const SceneObject& original, SceneObject* parent, Vector3 localPosition) override;
    void Destroy(SceneObject& object, float delaySeconds = 0.0f) override;
    void DestroyImmediate(SceneObject& object) override;
    SceneObject* Find(std::string_view name) const override;
    void ForEachObject(const std::function<void(SceneObject&)>& visit) const override;
    void Reload() override { reloadPending_ = true; }
    const std::string& Name() const override { return sceneName_; }
    Camera* MainCamera() const override { return mainCamera_; }
    void SetMainCamera(Camera* camera) override {
        mainCamera_ = camera;
        NoteWorldChanged();
    }
    bool ColorBlindLook() const override { return colorBlindLook_; }
    void SetColorBlindLook(bool on) override { colorBlindLook_ = on; }
    std::optional<int> LaunchValue(const std::string& key) const override {
        const auto it = launchValues_.find(key);
        return it == launchValues_.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void SetLaunchValue(const std::string& key, int value) override { launchValues_[key] = value; }
    Clock& Time() override { return clock_; }
    Logger& Log() override { return log_; }
    const Screen& GetScreen() const override { return screen_; }
    const Services& GetServices() const override { return services_; }
    void StartRoutine(SceneObject& owner, Routine routine) override;
    void FollowDrag(DragFollow follow) override { drag_ = std::move(follow); }
    // Whether a finger drags something now: a backend then draws at the display's rate, between
    // steps too (DrawBetweenSteps), so that it follows the finger.
    bool FollowingDrag() const { return drag_.has_value(); }
    // A frame drawn between two steps, by the renderer a frame ends with. No game state changes.
    void DrawBetweenSteps() const {
        if (renderer_) renderer_(*this);
    }
    OverlayStack& Overlays() override { return overlays_; }
    const OverlayStack& Overlays() const override { return overlays_; }

    // The interface of the scene as it stands, as every frame's draw list lays it out
    // (DrawList::CollectInterface, without shifts and without the colour-blind look), hidden and
    // faded items included: what the button hit test reads. Made again only when the interface
    // changed since it was last made: an object the walk read (SceneObject::marks_) moved,
    // scaled, faded, was shown, hidden or destroyed or had a child added; a button, canvas, image
    // or label came or went; an overlay opened or closed. So a tap costs no walk while the interface
    // stands still, whether or not any frame is drawn (a headless run draws none). The components'
    // own fields are not watched: the hit test reads an image's size from the image, while the
    // order of the items (draw orders, a canvas's sort order) and a canvas's reference size are as
    // they were when the list was made; the game sets those only as it builds the scene.
    const std::vector<DrawList::UiEntry>& Interface() const;
    // The items of Interface() that are buttons' faces, in the same order.
    const std::vector<const DrawList::UiEntry*>& ButtonFaces() const;
    // The objects that carry a UI canvas, in scene order, looked for again only when a canvas or a
    // button has come or gone since: the scene holds thousands of grains and a few canvases.
    const std::vector<const SceneObject*>& Canvases() const;

    // Engine side, used by components.
    // Counts every time a button or a canvas comes into the scene or leaves it, so that the lists
    // kept of them (the button router's, Canvases()) are made again; it changes the interface too.
    void NoteButtonsChanged() {
        ++buttonChanges_;
        ++interfaceChanges_;
    }
    long long ButtonChanges() const { return buttonChanges_; }
    // Counts every change of what the interface holds or where (see Interface()).
    void NoteInterfaceChanged() { ++interfaceChanges_; }
    // Counts every change of what the world's part of a draw list reads: an object the world's walk
    // read (SceneObject::marks_) moved, scaled, faded, was shown, hidden or destroyed, had a child
    // or a component added or its sprite changed; a root came; the scene was cleared; the camera
    // was changed. A draw list keeps its world while this count stands (DrawList::Build); a count,
    // not a flag, so that any number of lists built from one engine each see every change.
    void NoteWorldChanged() { ++worldChanges_; }
    std::uint64_t WorldChanges() const { return worldChanges_; }
    // This engine among all made in the process (from 1): a list that kept the world of one engine
    // does not take another made later at the same address for it.
    std::uint64_t Serial() const { return serial_; }
    // A component attached to an object or leaving the scene with it: a button or a canvas is
    // NoteButtonsChanged, an image or a label NoteInterfaceChanged, anything else nothing.
    void NoteComponentCameOrWent(const Component& c) {
        const void* key = c.TypeKey();
        if (key == TypeKeyOf<Button>() || key == TypeKeyOf<UiCanvas>()) NoteButtonsChanged();
        else if (key == TypeKeyOf<UiImage>() || key == TypeKeyOf<TextLabel>()) NoteInterfaceChanged();
    }
    void RegisterBehaviour(Behaviour& b);
    void RegisterAnimation(Animation& a);
    // Ends (at the next routine phase) every routine owned by this object.
    void StopRoutinesOf(SceneObject& owner);
    // Whether a component is one of an object's parts (see SceneObject::partsHere_).
    static bool IsPart(Component& c);

private:
    struct RoutineEntry {
        SceneObject* owner;
        Routine::Handle handle;
    };
    struct TimedDestroy {
        SceneObject* object;
        double dueGameTime;
    };

    void RunStarts();
    template <class F>
    void ForEachLiveBehaviour(F&& call);
    void StepRoutines();
    void StepAnimations();
    void FlushDestroys();
    struct ForgetOutcome {
        bool timed = false;   // some object of the subtree had a timed destroy
        bool queued = false;  // some object of the subtree was in the destroy queue
    };
    // Drops every registry entry of a subtree and marks it removed; it stays in the tree.
    ForgetOutcome Forget(SceneObject& root);
    void ClearScene();
    void Build();
    void CompactRegistries();
    // Takes an object that has left the scene. A subtree without parts has nothing left to say and
    // waits in `buried_`, to be freed a little at a time at the ends of frames, so that neither a
    // reload nor a big clear frees thousands of grains in one frame; objects with parts (and so
    // their parents) are freed at once, children first, as before.
    void Bury(std::unique_ptr<SceneObject> object);
    // Frees up to `budget` buried objects, children before their parents.
    void FreeBuried(std::size_t budget);
    // Moves the removed objects out of `list` (a parent's children or the roots) into Bury.
    void SweepRemoved(std::vector<std::unique_ptr<SceneObject>>& list, SceneObject* parent);
    // The objects leaving in this flush, by address (open addressing; never holds null).
    class AddressSet {
    public:
        void Fill(const std::vector<SceneObject*>& objects);
        bool Contains(const SceneObject* o) const;

    private:
        std::size_t Slot(const SceneObject* o) const;
        std::vector<SceneObject*> slots_;
        int shift_ = 60;
    };
    bool Eligible(const Behaviour& b) const;
    std::unique_ptr<SceneObject> CloneTree(const SceneObject& original);
    // Hangs a new object under `parent` (or at the root) and brings it alive unless the scene is being built.
    SceneObject& Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent);

    Services services_;
    const Screen& screen_;
    std::string sceneName_;
    EngineClock clock_;
    GameLog log_;
    SceneBuilder builder_;
    Renderer renderer_;
    mutable DrawList drawList_;  // what a painter last asked for; not part of the game's state
    // Interface(): the list, and the count of changes when it was made (-1: never).
    mutable std::vector<DrawList::UiEntry> interface_;
    mutable std::vector<const DrawList::UiEntry*> faces_;
    mutable std::uint64_t interfaceAt_ = ~std::uint64_t{0};
    // Canvases(): the list, and the count of button and canvas changes when it was made.
    mutable std::vector<const SceneObject*> canvases_;
    mutable long long canvasesAt_ = -1;
    std::optional<DragFollow> drag_;  // set by the game's steps of a drag; drawing only
    TouchQueue touches_;
    ButtonRouter buttons_{*this};
    OverlayStack overlays_;
    KeyboardPlay keyboard_{*this};
    std::vector<FrameEventSource*> eventSources_;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Behaviour*> behaviours_;     // creation order; null once gone
    std::vector<Animation*> animations_;     // those playing or with a pending trigger
    std::vector<RoutineEntry> routines_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<SceneObject*> forgetStack_;  // scratch of Forget
    std::vector<SceneObject*> sweep_;        // scratch of FlushDestroys: parents that lose children
    std::vector<std::unique_ptr<SceneObject>> buried_;  // left the scene, not yet freed
    std::vector<SceneObject*> leaving_;      // scratch of FlushDestroys: the objects it removes
    AddressSet leavingSet_;
    Camera* mainCamera_ = nullptr;
    long long buttonChanges_ = 0;      // buttons or canvases that came or went
    std::uint64_t interfaceChanges_ = 0;
    std::uint64_t worldChanges_ = 0;
    std::uint64_t serial_;
    bool colorBlindLook_ = false;
    std::map<std::string, int> launchValues_;
    double fixedAccumulator_ = 0.0;
    bool reloadPending_ = false;
    bool building_ = false;
    std::uint64_t activityGeneration_ = 0;
    bool flushing_ = false;
};
