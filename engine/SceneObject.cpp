// Scene objects, behaviours' enable state and the camera's conversions.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Button.h"

namespace {
// The cast is unchecked, so the scene an object was made with must be an Engine.
Engine& EngineOf(const SceneObject& o) { return static_cast<Engine&>(o.GetScene()); }
}  // namespace

Scene& Component::GetScene() const { return object_->GetScene(); }

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children go first so that nothing below outlives the object it hangs from.
    children_.clear();
    // Cleared by hand, before the members go: while a component is being destroyed, the object it
    // points back to still has its name, parent and place.
    components_.clear();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

// Flips the object's own flag and runs callbacks only if that changes whether it is active in the
// hierarchy. Under an inactive parent both answers are false, so nothing is called and the flag
// waits for the parent. While the engine is building, the flag alone is stored.
void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    EngineOf(*this).NoteActivityChanged();
    if (marks_) Edited();
    if (EngineOf(*this).Building()) {
        activeSelf_ = active;
        return;
    }
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    const bool now = ActiveInHierarchy();
    if (!was && now) HierarchyActivated();
    if (was && !now) HierarchyDeactivated();
}

// Also run by Attach on an object that is already live: created_ and enabledCalled_ make a second
// pass skip the behaviours already brought up. The loops go by index and ask for the size each
// time, because a callback may add components or children and so move the lists.
void SceneObject::HierarchyActivated() {
    everActivated_ = true;
    Engine& engine = EngineOf(*this);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Behaviour* b = components_[i]->AsBehaviour();
        if (!b) continue;
        if (!b->created_) {
            b->created_ = true;
            engine.RegisterBehaviour(*b);
            b->OnCreate();
        }
        // Asked again for each behaviour, since an OnCreate or OnEnable just called may have
        // switched this object, or one above it, off.
        if (b->enabled_ && !b->enabledCalled_ && ActiveInHierarchy()) {
            b->enabledCalled_ = true;
            b->OnEnable();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        SceneObject* child = children_[i].get();
        if (child->activeSelf_ && ActiveInHierarchy()) child->HierarchyActivated();
    }
}

void SceneObject::HierarchyDeactivated() {
    // Only objects with parts have anything to do here; a board's thousands of grains have none and
    // are not visited.
    if (partsHere_ > 0)
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Behaviour* b = components_[i]->AsBehaviour();
            if (b && b->enabledCalled_) {
                // Cleared before the call, so that a callback which leads back here does not get a
                // second OnDisable.
                b->enabledCalled_ = false;
                b->OnDisable();
            }
        }
    // The tree's count includes this object's own: 3 in the tree and 3 here means no child has
    // any, 3 and 1 means two lie below.
    if (partsInTree_ > partsHere_)
        for (std::size_t i = 0; i < children_.size(); ++i) {
            SceneObject* child = children_[i].get();
            if (child->activeSelf_ && child->partsInTree_ > 0) child->HierarchyDeactivated();
        }
    // Routines end with their object, as on an inactive object nothing may run.
    EngineOf(*this).StopRoutinesOf(*this);
}

// For "a/b" the head is "a" and "b" is looked up below it. Where siblings share a name, a path
// that fails under the first is tried under the next. Children being destroyed or already removed
// are passed over.
SceneObject* SceneObject::FindChild(std::string_view name) const {
    const auto slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (const auto& c : children_) {
        if (c->name_ != head || c->destroyPending_ || c->removed_) continue;
        if (slash == std::string_view::npos) return c.get();
        if (SceneObject* deeper = c->FindChild(name.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

// A plain sum of the offsets up the chain: a parent's scale does not stretch its children's
// positions, which is why SetWorldPosition can undo it with one subtraction.
Vector3 SceneObject::WorldPosition() const {
    Vector3 p = localPosition_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = p + o->localPosition_;
    return p;
}

void SceneObject::SetWorldPosition(Vector3 p) {
    const Vector3 base = parent_ ? parent_->WorldPosition() : Vector3{};
    SetLocalPosition(p - base);
}

Vector2 SceneObject::WorldScale() const {
    Vector2 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_) s = {s.x * o->localScale_.x, s.y * o->localScale_.y};
    return s;
}

float SceneObject::WorldAlpha() const {
    float a = alpha_;
    for (const SceneObject* o = parent_; o; o = o->parent_) a *= o->alpha_;
    return a;
}

void SceneObject::CountParts(int delta) {
    for (SceneObject* o = this; o; o = o->parent_) o->partsInTree_ += delta;
}

void SceneObject::Edited() {
    // The interface bit stays set, so each later edit is reported too, unlike the world bit, which
    // WorldEdited clears.
    if (marks_ & kInInterface) EngineOf(*this).NoteInterfaceChanged();
    if (marks_ & kInWorld) WorldEdited();
}

void SceneObject::WorldEdited() {
    marks_ &= static_cast<std::uint8_t>(~kInWorld);
    EngineOf(*this).NoteWorldChanged();
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    EngineOf(*this).NoteComponentCameOrWent(*c);
    if (marks_ & kInWorld) WorldEdited();
    // Asked before the component is moved into the list, as `c` is null afterwards.
    const bool behaviour = c->AsBehaviour() != nullptr;
    if (Engine::IsPart(*c)) {
        ++partsHere_;
        CountParts(1);
    }
    Keep(std::move(c));
    // A behaviour added to an object that is already live is created (and enabled) at once.
    if (behaviour && everActivated_ && !EngineOf(*this).Building() && ActiveInHierarchy()) HierarchyActivated();
}

// The quick entries fill from the front without gaps, since GetComponent stops at the first null
// key. Their plain pointers stay good when the list grows: only the owning pointers move, not the
// components.
void SceneObject::Keep(std::unique_ptr<Component> c) {
    const std::size_t i = components_.size();
    if (i < kQuickComponents) {
        quickKeys_[i] = c->TypeKey();
        quickComponents_[i] = c.get();
    }
    components_.push_back(std::move(c));
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Not created yet or not active: only the flag is kept, and HierarchyActivated reads it when
    // the object comes alive.
    if (!created_ || !Object().ActiveInHierarchy()) return;
    if (enabled_ && !enabledCalled_) {
        // Set before the call, so that an OnEnable which disables its own behaviour still gets the
        // matching OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled_ && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

void Behaviour::StartRoutine(Routine routine) { GetScene().StartRoutine(Object(), std::move(routine)); }
Clock& Behaviour::Time() const { return GetScene().Time(); }
Logger& Behaviour::Log() const { return GetScene().Log(); }

void Behaviour::ReportMissingReference(const char* field) const {
    for (const std::string& reported : missingReferences_)
        if (reported == field) return;
    missingReferences_.emplace_back(field);
    Log().Error(Object().Name() + ": scene reference '" + field + "' is missing");
}
PreferenceStore& Behaviour::Prefs() const { return GetScene().Prefs(); }

Vector2 Camera::ScreenToWorld(Vector2 screen) const {
    const Screen& s = GetScene().GetScreen();
    // At least one pixel, so that a screen without a size does not divide by zero.
    const float h = static_cast<float>(std::max(1, s.Height()));
    const float w = static_cast<float>(std::max(1, s.Width()));
    const float unitsPerPixel = 2.0f * orthographicSize / h;
    const Vector3 c = Object().WorldPosition();
    // Screen y runs down and world y up, hence the swapped subtraction. With orthographicSize 4 on
    // a 600 by 800 screen a pixel is 0.01 units, so (400, 300) lies one unit right of and one
    // above the camera.
    return {c.x + (screen.x - w * 0.5f) * unitsPerPixel, c.y + (h * 0.5f - screen.y) * unitsPerPixel};
}

// The inverse of ScreenToWorld, with the same screen size and camera position: in that example a
// unit is 100 pixels, and one unit right and up gives (400, 300) again. orthographicSize must not
// be zero here.
Vector2 Camera::WorldToScreen(Vector2 world) const {
    const Screen& s = GetScene().GetScreen();
    const float h = static_cast<float>(std::max(1, s.Height()));
    const float w = static_cast<float>(std::max(1, s.Width()));
    const float pixelsPerUnit = h / (2.0f * orthographicSize);
    const Vector3 c = Object().WorldPosition();
    return {w * 0.5f + (world.x - c.x) * pixelsPerUnit, h * 0.5f - (world.y - c.y) * pixelsPerUnit};
}
