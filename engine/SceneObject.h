// The scene model: scene objects and their components, behaviours with their callbacks, the views,
// the animations and the main camera. Their bodies live in the engine; the scene they belong to,
// its clocks, log and services are the interfaces of platform/Scene.h.
//
//
// Lifecycle, the same for every behaviour:
//   create   when its object first becomes active in the hierarchy (once);
//   enable   each time it becomes active and enabled;
//   start    once, before its first fixed step or frame tick;
//   fixed step / frame tick  while active and enabled, objects created during a pass wait for the next;
//   disable  when it stops being active and enabled (also just before it is destroyed);
//   pause(bool), focus(bool), quit   app lifecycle, to the behaviours that get frame ticks (started,
//            enabled, on an active object), in the same order; one not started yet misses them,
//            so a pause before the first frame reaches nobody and saves nothing.
// Behaviours are called in the order in which they were enabled, which for the loaded scene is the
// order in which the scene builder created them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Types.h"

class Behaviour;

// Memory for scene objects, components and their small lists: the engine's free lists by size.
void* TakeSceneMemory(std::size_t size);
void GiveSceneMemory(void* p, std::size_t size);
template <class T>
struct SceneAllocator {
    using value_type = T;
    SceneAllocator() = default;
    template <class U>
    SceneAllocator(const SceneAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeSceneMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { GiveSceneMemory(p, n * sizeof(T)); }
    friend bool operator==(const SceneAllocator&, const SceneAllocator&) { return true; }
};

// Base of every component. A component belongs to exactly one scene object.
class Component {
public:
    virtual ~Component() = default;
    // Components come from the scene's own free lists (see engine/SceneMemory.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    // This component as a behaviour, or nullptr: the engine asks on every activation and removal.
    virtual Behaviour* AsBehaviour() { return nullptr; }
    SceneObject& Object() const { return *object_; }
    bool HasObject() const { return object_ != nullptr; }
    Scene& GetScene() const;

    // A copy for a cloned object, or nullptr for components that are not cloned.
    virtual std::unique_ptr<Component> CloneComponent() const { return nullptr; }
    // Identity of the concrete type, for fast lookups: a field, not a virtual call, since a lookup
    // on a grain passes every component it has, thousands of times a frame.
    const void* TypeKey() const { return typeKey_; }

protected:
    explicit Component(const void* typeKey) : typeKey_(typeKey) {}

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    const void* typeKey_;
};

template <class T>
inline const void* TypeKeyOf() {
    static const char key = 0;
    return &key;
}

// Convenience base: the type key and a copying clone for any copyable component.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    ComponentOf() : Base(TypeKeyOf<Derived>()) {}
    std::unique_ptr<Component> CloneComponent() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            return nullptr;
        }
    }
};

// Whether two values hold the same bytes (numbers, and the small value types of platform/Types.h,
// which have no padding): a setter given the value it holds changes nothing.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A world-space picture drawn through the main camera. Its fields are set through its setters, so
// that a view the last draw list read tells the engine it changed (see SceneObject::WorldEdited).
class SpriteView : public ComponentOf<SpriteView> {
public:
    // nullptr draws a plain rectangle in the colour, unless SolidWhenEmpty() is off.
    const PictureRef& GetPicture() const { return picture_; }
    void SetPicture(PictureRef picture) {
        if (picture_ == picture) return;
        picture_ = std::move(picture);
        Edited();
    }
    Color GetColor() const { return color_; }  // tint
    void SetColor(Color color) {
        if (SameBits(color_, color)) return;
        color_ = color;
        Edited();
    }
    bool Shown() const { return shown_; }
    void SetShown(bool shown) {
        if (shown_ == shown) return;
        shown_ = shown;
        Edited();
    }
    // Off: a view without a picture draws nothing (an emptied holder).
    bool SolidWhenEmpty() const { return solidWhenEmpty_; }
    void SetSolidWhenEmpty(bool solid) {
        if (solidWhenEmpty_ == solid) return;
        solidWhenEmpty_ = solid;
        Edited();
    }
    int DrawOrder() const { return drawOrder_; }  // higher draws later (on top)
    void SetDrawOrder(int order) {
        if (drawOrder_ == order) return;
        drawOrder_ = order;
        Edited();
    }
    Vector2 Size() const { return size_; }  // world units, before the object's scale
    void SetSize(Vector2 size) {
        if (SameBits(size_, size)) return;
        size_ = size;
        Edited();
    }
    // The colour-blind look (engine/ColorBlindLook.h): while the scene draws it, a view with a
    // pattern (0 to 6; -1 none) is drawn in its pattern colour with that pattern's cells marked.
    int Pattern() const { return pattern_; }
    void SetPattern(int pattern) {
        if (pattern_ == pattern) return;
        pattern_ = pattern;
        Edited();
    }
    Color PatternColor() const { return patternColor_; }
    void SetPatternColor(Color color) {
        if (SameBits(patternColor_, color)) return;
        patternColor_ = color;
        Edited();
    }

private:
    void Edited() const;  // below, once SceneObject is known

    PictureRef picture_;
    Color color_ = kWhite;
    bool shown_ = true;
    bool solidWhenEmpty_ = true;
    int drawOrder_ = 0;
    Vector2 size_{0.05f, 0.05f};
    int pattern_ = -1;
    Color patternColor_ = kWhite;
};

// A picture on the UI canvas; `fillAmount` 0 to 1 cuts it from the left (progress bars).
class UiImage : public ComponentOf<UiImage> {
public:
    PictureRef picture;
    Color color = kWhite;
    float fillAmount = 1.0f;
    bool shown = true;
    Vector2 size{100.0f, 100.0f};  // layout units
    float cornerRadius = 0.0f;     // layout units; a rounded panel when no picture is set
    int drawOrder = 0;
    // The colour-blind look, as for SpriteView; a pattern marks only a picture (in its cellPixels).
    int pattern = -1;
    Color patternColor = kWhite;
};

enum class TextAlign { Left, Center, Right };

// A line (or lines) of text on the UI canvas.
class TextLabel : public ComponentOf<TextLabel> {
public:
    std::string text;
    Color color = kWhite;
    float fontSize = 48.0f;        // layout units
    bool bold = false;
    TextAlign align = TextAlign::Center;
    bool shown = true;
    int drawOrder = 0;
};

// Marks the root of a UI canvas: its subtree is laid out in layout units, origin at the screen's
// centre, y up, scaled so that the reference size fits the screen.
class UiCanvas : public ComponentOf<UiCanvas> {
public:
    Vector2 referenceSize{1080.0f, 1920.0f};
    int sortOrder = 0;  // canvases draw in this order, above the world
};

class Animation;

// Reacts when an animation leaves a state (clip) that carries it.
class AnimationStateBehaviour {
public:
    virtual ~AnimationStateBehaviour() = default;
    virtual void OnStateExit(Animation& animation, const std::string& state, int layerIndex) = 0;
};

// The clock a clip runs on: game time stops with the time scale; real time runs under a stopped
// game (screens shown over it).
enum class ClipTime { Game, Real };

// One clip: `sample` poses the object at a fraction 0..1 of the clip.
struct AnimationClip {
    std::string name;
    float length = 0.5f;          // seconds
    bool loop = false;
    ClipTime time = ClipTime::Game;
    // When the clip plays to its end (not when another trigger cuts it short), its object is hidden
    // too: a screen that takes itself away once its time is up.
    bool hideAtEnd = false;
    std::function<void(SceneObject&, float)> sample;
    std::vector<std::shared_ptr<AnimationStateBehaviour>> stateBehaviours;
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

// Named triggers mapped to clips. While disabled, a fired trigger is kept and plays once enabled.
class Animation : public ComponentOf<Animation> {
public:
    struct Binding {
        std::string trigger;
        AnimationClipRef clip;
        // False for a name fired before any clip was given to it: kept so that the firing is
        // remembered by its place in the list, and plays if a clip comes before the next advance.
        bool declared = true;
    };

    void AddTrigger(std::string trigger, AnimationClipRef clip);
    void SetTrigger(const std::string& trigger);
    // SetEnabled(true) and SetTrigger(trigger) on each of `animations` in turn (nulls are skipped),
    // for thousands at once: a revive that vanishes the whole board.
    static void EnableAndTrigger(std::span<Animation* const> animations, const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool HasTrigger(const std::string& trigger) const;
    // A trigger fired and not yet taken up by the next advance (or by enabling).
    bool IsTriggerPending(const std::string& trigger) const;
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Name of the clip that is playing, or "" when idle.
    const std::string& CurrentState() const;
    bool IsPlaying() const { return current_ != nullptr; }
    float StateTime() const { return time_; }

    // Engine side: advance by the frame's step; fires state exits.
    void Advance(double gameStep, double realStep);
    std::unique_ptr<Component> CloneComponent() const override;

    Animation() = default;

private:
    using Bindings = std::vector<Binding>;

    // Fired triggers in the order fired, each once, as places in the binding list: a cleared
    // region gives thousands of grains one each in a frame, so the first few live in the animation
    // itself and nothing is allocated or copied for them.
    class PendingTriggers {
    public:
        bool Empty() const { return count_ == 0; }
        bool Contains(std::uint16_t binding) const;
        void Add(std::uint16_t binding);
        void Remove(std::uint16_t binding);
        std::size_t Size() const { return count_; }
        std::uint16_t At(std::size_t i) const { return i < kInline ? inline_[i] : (*more_)[i - kInline]; }

    private:
        static constexpr std::size_t kInline = 3;
        std::array<std::uint16_t, kInline> inline_{};
        std::uint16_t count_ = 0;
        std::unique_ptr<std::vector<std::uint16_t>> more_;  // beyond the first three
    };

    // A clone's: shares the original's bindings instead of making an empty list first.
    explicit Animation(std::shared_ptr<Bindings> bindings) : bindings_(std::move(bindings)) {}
    // The binding named `trigger`, or -1.
    int FindBinding(const std::string& trigger) const;
    // The bindings, this animation's own from now on (a clone shares its original's until then).
    Bindings& OwnBindings();
    void Fire(std::uint16_t binding);
    const AnimationClip* ClipAt(std::uint16_t binding) const;
    void Enter(const AnimationClip* clip);
    void ExitCurrent();
    void Touch();

    // What every frame's advance reads first.
    float time_ = 0.0f;
    bool enabled_ = true;
    int registryIndex_ = -1;  // place in the engine's list of running animations
    PendingTriggers pending_;
    // The clip playing: one of the bindings' clips, which the bindings keep alive. A clip replaced
    // while it plays is kept in `replaced_` until it ends.
    const AnimationClip* current_ = nullptr;
    const AnimationClip* exiting_ = nullptr;  // the clip whose state exits are being called
    AnimationClipRef replaced_;
    std::shared_ptr<Bindings> bindings_ = std::make_shared<Bindings>();
    friend class Engine;
};

// Orthographic camera; its object's world position is the centre of the view.
class Camera : public ComponentOf<Camera> {
public:
    float orthographicSize = 4.0f;   // half the view's height, world units
    Color background = kClear;

    // A screen point (pixels, y down, origin top-left) to world units at depth 0.
    Vector2 ScreenToWorld(Vector2 screen) const;
    // A world point to a screen point in pixels.
    Vector2 WorldToScreen(Vector2 world) const;
};

// One reference a behaviour needs its scene to provide: the field's name and whether it is set.
struct SceneReference {
    const char* field;
    bool set;
};
// A pointer, shared pointer or anything else that tests true once it is set.
template <class T>
SceneReference Ref(const char* field, const T& value) {
    return {field, static_cast<bool>(value)};
}

// A scene object that must carry a component T, held as that component. The builder sets the
// object; the component is looked up as it is set and once more when the built scene's references
// are checked (Ref below, which every behaviour's SceneReferences() passes it through), so that a
// missing object and an object without the component are the same one error at build time. Reads
// cost nothing after that: no search through the object's components.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef& operator=(SceneObject* object);
    // Looks the component up again; whether the object is there and carries it.
    bool Resolve() const;

    T* get() const { return component_; }
    T* operator->() const { return component_; }
    explicit operator bool() const { return component_ != nullptr; }
    // The object itself (set even where it lacks the component).
    SceneObject* Object() const { return object_; }

private:
    SceneObject* object_ = nullptr;
    mutable T* component_ = nullptr;
};

template <class T>
SceneReference Ref(const char* field, const ObjectRef<T>& value) {
    return {field, value.Resolve()};
}

// A game class attached to a scene object. Override the callbacks it needs.
class Behaviour : public Component {
public:
    explicit Behaviour(const void* typeKey) : Component(typeKey) {}
    Behaviour* AsBehaviour() final { return this; }
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedStep() {}
    virtual void OnFrameTick() {}
    virtual void OnDisable() {}
    virtual void OnPause(bool paused) { (void)paused; }
    virtual void OnFocus(bool focused) { (void)focused; }
    virtual void OnQuit() {}

    // The references this behaviour needs the scene to provide (objects, components, pictures,
    // clips), by field name; the scene's builder reports any it left unset. References the
    // behaviour may go without by design are not listed.
    virtual std::vector<SceneReference> SceneReferences() const { return {}; }

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Starts a routine owned by this behaviour's object; its first step runs before this returns.
    void StartRoutine(Routine routine);

    // Context shortcuts: everything reaches a behaviour through its object's scene.
    class Clock& Time() const;
    class Logger& Log() const;
    PreferenceStore& Prefs() const;

protected:
    // A scene reference this behaviour cannot do without, returned as it is. The scene must set it:
    // a missing one is an error in the log, once per field ("<object>: scene reference '<field>' is
    // missing"), and the caller skips the work that needed it. Where a field may be empty by design,
    // test it plainly instead.
    template <class T>
    T* Required(T* reference, const char* field) const {
        if (!reference) ReportMissingReference(field);
        return reference;
    }
    template <class T>
    T* Required(const ObjectRef<T>& reference, const char* field) const {
        return Required(reference.get(), field);
    }

private:
    friend class SceneObject;
    friend class Engine;
    void ReportMissingReference(const char* field) const;
    mutable std::vector<std::string> missingReferences_;  // the fields already reported
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    int registryIndex_ = -1;
};

template <class Derived>
using BehaviourOf = ComponentOf<Derived, Behaviour>;

// A node of the scene tree. Owned by the scene; game code keeps plain pointers to it.
class SceneObject {
public:
    using ComponentList = std::vector<std::unique_ptr<Component>, SceneAllocator<std::unique_ptr<Component>>>;

    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    // Objects come from the scene's own free lists (see engine/SceneMemory.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene& GetScene() const { return *scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    SceneObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'; nullptr if none.
    SceneObject* FindChild(std::string_view name) const;

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        if (marks_) [[unlikely]] EditTo(localPosition_, p);
        localPosition_ = p;
    }
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 p);
    Vector2 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector2 s) {
        if (marks_) [[unlikely]] EditTo(localScale_, s);
        localScale_ = s;
    }
    Vector2 WorldScale() const;
    float Alpha() const { return alpha_; }  // fades the object and its children
    void SetAlpha(float a) {
        if (marks_) [[unlikely]] EditTo(alpha_, a);
        alpha_ = a;
    }
    float WorldAlpha() const;

    bool IsDestroyed() const { return destroyPending_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        const void* key = TypeKeyOf<T>();
        for (std::size_t i = 0; i < kQuickComponents && quickKeys_[i]; ++i)
            if (quickKeys_[i] == key) return static_cast<T*>(quickComponents_[i]);
        for (std::size_t i = kQuickComponents; i < components_.size(); ++i)
            if (components_[i]->TypeKey() == key) return static_cast<T*>(components_[i].get());
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const ComponentList& Components() const { return components_; }
    // Component i's type key and address, read from the object itself for the first few: a pass
    // over thousands of grains then touches no component but the ones it uses.
    const void* ComponentKey(std::size_t i) const { return i < kQuickComponents ? quickKeys_[i] : components_[i]->TypeKey(); }
    const Component* ComponentAt(std::size_t i) const { return i < kQuickComponents ? quickComponents_[i] : components_[i].get(); }

    // Where the object stands in the scene's open overlays, 1 the bottom; 0 when it is none of them
    // (OverlayStack::LayerOf counts the objects above it too).
    int OverlayLayer() const { return overlayLayer_; }

private:
    friend class Engine;
    friend class OverlayStack;
    friend class DrawList;  // marks what it reads (marks_)
    friend class SpriteView;
    void Attach(std::unique_ptr<Component> c);
    // Adds `c` to the list (and to the quick lookup) without bringing it alive.
    void Keep(std::unique_ptr<Component> c);
    void HierarchyActivated();
    void HierarchyDeactivated();
    // Adds `delta` to the part counts of this subtree and of every subtree above it.
    void CountParts(int delta);
    // Tells the engine that an object a draw list read moved, scaled, faded, was shown, hidden or
    // destroyed or had a child added (see marks_).
    [[gnu::cold]] void Edited();
    // Edited() unless `field` is `value` already, to the bit: a pose set again as it stands (a
    // holder put back in its place every step) changes nothing drawn.
    template <class T>
    void EditTo(const T& field, const T& value) {
        if (!SameBits(field, value)) Edited();
    }
    // The same for what only the world's walk reads of it (a component came, its sprite changed).
    [[gnu::cold]] void WorldEdited();

    // What the frame's passes read of every grain comes first, in one cache line where the object
    // starts on one.
    Scene* scene_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    bool removed_ = false;  // out of every engine list, waiting to leave its parent with the rest of its batch
    bool everActivated_ = false;
    bool hasTimedDestroy_ = false;
    bool routineOwner_ = false;  // has owned a routine at some time
    std::uint8_t overlayLayer_ = 0;  // where it stands in the scene's OverlayStack (1 the bottom); 0 not in it
    // Which walks of a draw list have read the object, one bit each; an edit of a marked object
    // tells the engine, and the setters pay one test of this byte for both.
    //   kInInterface: read by an interface walk (DrawList::CollectInterface: a canvas, what lies
    //     above it, what lies under it, shown or hidden). From then on its moves, fades, showing,
    //     hiding, destroying and new children count an interface change, so that the interface the
    //     engine keeps for the button hit test is made again only when it changed.
    //   kInWorld: read by the world's walk (DrawList::Collect: every object it reaches, and the
    //     children it passes over, inactive ones too). The same edits, a component attached and
    //     any change to its sprite count a world change, which clears the bit: the next walk marks
    //     again whatever it reads, so a grain the settling moves many times between two walks tells
    //     the engine once.
    static constexpr std::uint8_t kInInterface = 1, kInWorld = 2;
    mutable std::uint8_t marks_ = 0;
    int ownedRoutines_ = 0;
    // The parts that must hear of the object leaving the scene, or go with it at once: behaviours,
    // audio sources, buttons and a routine owner's mark. A subtree without any (a board's grains)
    // is passed over when its parent is disabled and freed a little at a time once it has left.
    int partsHere_ = 0;
    int partsInTree_ = 0;           // the same, over the object and everything below it
    int registeredAnimations_ = 0;  // its animations in the engine's list of running ones
    SceneObject* parent_ = nullptr;
    Vector3 localPosition_{};
    Vector2 localScale_{1.0f, 1.0f};
    float alpha_ = 1.0f;
    // The first components' type keys and addresses, held in the object itself: a lookup on a grain,
    // thousands a frame, then reads no component but the one it finds. Unused entries are null.
    static constexpr std::size_t kQuickComponents = 4;
    const void* quickKeys_[kQuickComponents] = {};
    Component* quickComponents_[kQuickComponents] = {};
    std::vector<std::unique_ptr<SceneObject>> children_;
    ComponentList components_;
    std::string name_;
};

template <class T>
ObjectRef<T>& ObjectRef<T>::operator=(SceneObject* object) {
    object_ = object;
    Resolve();
    return *this;
}

template <class T>
bool ObjectRef<T>::Resolve() const {
    component_ = object_ ? object_->GetComponent<T>() : nullptr;
    return component_ != nullptr;
}

// World positions of the children of one object, with the chain above them read once: the very
// sums WorldPosition and SetWorldPosition make, in the same order, for a pass over many children
// of a parent that does not move during the pass.
class ChildFrame {
public:
    explicit ChildFrame(const SceneObject& parent) : base_(parent.WorldPosition()) {
        for (const SceneObject* o = &parent; o; o = o->Parent()) {
            if (depth_ == kDepth) {
                deep_ = true;
                break;
            }
            chain_[depth_++] = o->LocalPosition();
        }
    }
    // child.WorldPosition(), for a child of the parent.
    Vector3 WorldOf(const SceneObject& child) const {
        if (deep_) return child.WorldPosition();
        Vector3 p = child.LocalPosition();
        for (int i = 0; i < depth_; ++i) p = p + chain_[i];
        return p;
    }
    // child.SetWorldPosition(p), for a child of the parent.
    void SetWorld(SceneObject& child, Vector3 p) const { child.SetLocalPosition(p - base_); }

private:
    static constexpr int kDepth = 8;
    Vector3 base_;
    Vector3 chain_[kDepth];
    int depth_ = 0;
    bool deep_ = false;
};

inline void SpriteView::Edited() const {
    if (HasObject() && (Object().marks_ & SceneObject::kInWorld)) [[unlikely]] Object().WorldEdited();
}
