#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/Prefetch.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "platform/FrameEvents.h"

namespace {
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Engine::Engine(Services services, const Screen& screen, std::string sceneName)
    : screen_(screen), sceneName_(std::move(sceneName)), log_([this] { return clock_.FrameCount(); }) {
    SetServices(services);
}

Engine::~Engine() {
    ClearScene();
    buried_.clear();
}

bool Engine::IsPart(Component& c) {
    // Audio sources stop their voices as they are freed; buttons and canvases change what the
    // router and the interface's list of canvases see.
    return c.AsBehaviour() || c.TypeKey() == TypeKeyOf<AudioSource>() || c.TypeKey() == TypeKeyOf<Button>() ||
           c.TypeKey() == TypeKeyOf<UiCanvas>();
}


void Engine::SetServices(const Services& services) {
    services_ = services;
    services_.touches = &touches_;
}

void Engine::LoadScene(SceneBuilder builder) {
    builder_ = std::move(builder);
    ClearScene();
    Build();
}

void Engine::Build() {
    building_ = true;
    if (builder_) builder_(*this);
    building_ = false;
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i]->ActiveInHierarchy()) roots_[i]->HierarchyActivated();
}

void Engine::ClearScene() {
    // Nothing of the old scene covers the new one; told while its objects are still there.
    overlays_.Clear();
    drag_.reset();
    // Objects leave as in a scene unload: disabled while the tree is still whole, then freed.
    for (auto& root : roots_)
        if (root->ActiveInHierarchy()) root->HierarchyDeactivated();
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    behaviours_.clear();
    animations_.clear();
    timedDestroys_.clear();
    destroyQueue_.clear();
    mainCamera_ = nullptr;
    for (auto& root : roots_) Bury(std::move(root));
    roots_.clear();
    fixedAccumulator_ = 0.0;
    NoteButtonsChanged();
    buttons_.Forget();
    keyboard_.Forget();
}

SceneObject& Engine::Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    NoteActivityChanged();
    // A new child of an object a draw list read, or a new root: what it holds may be drawn.
    if (!parent) NoteWorldChanged();
    else if (parent->marks_) parent->Edited();
    SceneObject& ref = *object;
    if (parent) {
        object->parent_ = parent;
        if (ref.partsInTree_ > 0) parent->CountParts(ref.partsInTree_);
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    if (!building_ && ref.ActiveInHierarchy()) ref.HierarchyActivated();
    return ref;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    return Adopt(std::make_unique<SceneObject>(*this, std::move(name)), parent);
}

std::unique_ptr<SceneObject> Engine::CloneTree(const SceneObject& original) {
    auto copy = std::make_unique<SceneObject>(*this, original.name_);
    copy->activeSelf_ = original.activeSelf_;
    copy->localPosition_ = original.localPosition_;
    copy->localScale_ = original.localScale_;
    copy->alpha_ = original.alpha_;
    copy->components_.reserve(original.components_.size());
    for (const auto& c : original.components_) {
        if (auto cc = c->CloneComponent()) {
            NoteComponentCameOrWent(*cc);
            if (IsPart(*cc)) ++copy->partsHere_;
            cc->object_ = copy.get();
            copy->Keep(std::move(cc));
        }
    }
    copy->partsInTree_ = copy->partsHere_;
    for (const auto& child : original.children_) {
        auto cc = CloneTree(*child);
        cc->parent_ = copy.get();
        copy->partsInTree_ += cc->partsInTree_;
        copy->children_.push_back(std::move(cc));
    }
    return copy;
}

SceneObject& Engine::Clone(const SceneObject& original, SceneObject* parent, Vector3 localPosition) {
    auto copy = CloneTree(original);
    copy->localPosition_ = localPosition;
    return Adopt(std::move(copy), parent);
}

void Engine::Destroy(SceneObject& object, float delaySeconds) {
    if (object.destroyPending_) return;
    if (delaySeconds > 0.0f) {
        object.hasTimedDestroy_ = true;
        timedDestroys_.push_back({&object, clock_.GameTime() + delaySeconds});
        return;
    }
    object.destroyPending_ = true;
    if (object.marks_) object.Edited();
    destroyQueue_.push_back(&object);
}

void Engine::DestroyImmediate(SceneObject& object) {
    // Inside the end-of-frame flush the object leaves with the batch being flushed, which is just as
    // soon for the game and keeps the batch's lists whole.
    NoteActivityChanged();
    if (flushing_) {
        Destroy(object);
        return;
    }
    if (object.ActiveInHierarchy()) object.HierarchyDeactivated();
    const ForgetOutcome gone = Forget(object);
    if (gone.timed) std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return t.object->removed_; });
    if (gone.queued)
        for (SceneObject*& q : destroyQueue_)
            if (q && q->removed_) q = nullptr;
    // Searched from the end: what is destroyed at once is mostly what was just made (the dragged
    // shape's preview), the newest of a parent that may hold thousands of grains.
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.rbegin(), list.rend(), [&](const auto& p) { return p.get() == &object; });
    if (it == list.rend()) return;
    if (object.parent_ && object.partsInTree_ > 0) object.parent_->CountParts(-object.partsInTree_);
    list.erase(std::next(it).base());  // frees the subtree
}

Engine::ForgetOutcome Engine::Forget(SceneObject& root) {
    // The caller sweeps the timed and queued destroys once for the whole subtree (or batch), rather
    // than each object scanning those lists for itself.
    ForgetOutcome outcome;
    forgetStack_.clear();
    forgetStack_.push_back(&root);
    while (!forgetStack_.empty()) {
        SceneObject* o = forgetStack_.back();
        forgetStack_.pop_back();
        o->removed_ = true;
        if (o->marks_) o->Edited();
        // A grain has neither parts nor a running clip: its components need not be looked at.
        if (o->partsHere_ > 0 || o->registeredAnimations_ > 0) {
            for (auto& c : o->components_) {
                if (Behaviour* b = c->AsBehaviour()) {
                    if (b->registryIndex_ >= 0) {
                        behaviours_[static_cast<std::size_t>(b->registryIndex_)] = nullptr;
                        b->registryIndex_ = -1;
                    }
                } else if (c->TypeKey() == TypeKeyOf<Animation>()) {
                    auto* a = static_cast<Animation*>(c.get());
                    if (a->registryIndex_ >= 0) {
                        animations_[static_cast<std::size_t>(a->registryIndex_)] = nullptr;
                        a->registryIndex_ = -1;
                        --o->registeredAnimations_;
                    }
                } else {
                    NoteComponentCameOrWent(*c);
                }
            }
        }
        if (o->ownedRoutines_ > 0) StopRoutinesOf(*o);
        outcome.timed |= o->hasTimedDestroy_;
        outcome.queued |= o->destroyPending_;
        if (mainCamera_ && &mainCamera_->Object() == o) mainCamera_ = nullptr;
        for (auto& child : o->children_) forgetStack_.push_back(child.get());
    }
    return outcome;
}

SceneObject* Engine::Find(std::string_view name) const {
    std::vector<const SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (o->removed_) continue;
        if (o->name_ == name && !o->destroyPending_) return const_cast<SceneObject*>(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

void Engine::ForEachObject(const std::function<void(SceneObject&)>& visit) const {
    std::vector<SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->removed_) continue;  // leaving with this frame's destroys
        visit(*o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
}

int Engine::ObjectCount() const {
    int n = 0;
    ForEachObject([&](SceneObject&) { ++n; });
    return n;
}

void Engine::RegisterBehaviour(Behaviour& b) {
    if (b.registryIndex_ >= 0) return;
    b.registryIndex_ = static_cast<int>(behaviours_.size());
    behaviours_.push_back(&b);
}

void Engine::RegisterAnimation(Animation& a) {
    if (a.registryIndex_ >= 0) return;
    a.registryIndex_ = static_cast<int>(animations_.size());
    animations_.push_back(&a);
    ++a.Object().registeredAnimations_;
}

void Engine::StartRoutine(SceneObject& owner, Routine routine) {
    if (!routine.Valid()) return;
    if (!owner.ActiveInHierarchy() || owner.destroyPending_) {
        log_.Warning("A routine could not start because " + owner.Name() + " is inactive");
        return;
    }
    Routine::Handle h = routine.Release();
    h.promise().clock = &clock_;
    if (!owner.routineOwner_) {
        // Its routines must end when it is disabled: the disabling walk has to visit it.
        owner.routineOwner_ = true;
        ++owner.partsHere_;
        owner.CountParts(1);
    }
    ++owner.ownedRoutines_;
    routines_.push_back({&owner, h});
    const std::size_t index = routines_.size() - 1;
    h.resume();  // the first step runs inside the starting call
    if (h.done() && index < routines_.size() && routines_[index].handle == h && routines_[index].owner) {
        --routines_[index].owner->ownedRoutines_;
        routines_[index].owner = nullptr;
    }
}

void Engine::StopRoutinesOf(SceneObject& owner) {
    if (owner.ownedRoutines_ <= 0) return;
    for (auto& e : routines_)
        if (e.owner == &owner) e.owner = nullptr;  // freed at the next routine phase
    owner.ownedRoutines_ = 0;
}

int Engine::LiveRoutineCount() const {
    return static_cast<int>(std::count_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return e.owner && !e.handle.done(); }));
}

bool Engine::Eligible(const Behaviour& b) const {
    return b.enabled_ && b.enabledCalled_ && !b.Object().destroyPending_ && b.Object().ActiveInHierarchy();
}

void Engine::RunStarts() {
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->started_ && Eligible(*b)) {
            b->started_ = true;
            b->OnStart();
        }
    }
}

template <class F>
void Engine::ForEachLiveBehaviour(F&& call) {
    // A snapshot of the count: behaviours created during this pass wait for the next one.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && Eligible(*b)) call(*b);
    }
}

void Engine::StepRoutines() {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry e = routines_[i];
        if (!e.owner || e.handle.done()) continue;
        const RoutineWait& w = e.handle.promise().wait;
        if (w.suspendedFrame >= clock_.FrameCount()) continue;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::Frame: ready = true; break;
            case RoutineWait::Kind::GameSeconds: ready = clock_.GameTime() + kTimeEpsilon >= w.until; break;
            case RoutineWait::Kind::RealSeconds: ready = clock_.RealTime() + kTimeEpsilon >= w.until; break;
            case RoutineWait::Kind::Async: ready = !w.operation || w.operation->IsDone(); break;
        }
        if (!ready) continue;
        e.handle.resume();
        if (e.handle.done() && routines_[i].owner) {
            --routines_[i].owner->ownedRoutines_;
            routines_[i].owner = nullptr;
        }
    }
    // Ended and orphaned routines are freed here, never from inside a step.
    std::erase_if(routines_, [](RoutineEntry& e) {
        if (e.owner && !e.handle.done()) return false;
        e.handle.destroy();
        return true;
    });
}

void Engine::StepAnimations() {
    const double gameStep = clock_.DeltaTime();
    const double realStep = clock_.UnscaledDeltaTime();
    const std::size_t n = animations_.size();
    // Thousands of grains share one parent: whether that parent's chain is active is read once and
    // kept for as long as nothing has shown, hidden, added or destroyed an object since.
    const SceneObject* knownParent = nullptr;
    bool knownParentActive = false;
    std::uint64_t knownGeneration = activityGeneration_;
    const auto activeInHierarchy = [&](const SceneObject& o) {
        if (!o.activeSelf_) return false;
        if (!o.parent_) return true;
        if (o.parent_ != knownParent || knownGeneration != activityGeneration_) {
            knownParent = o.parent_;
            knownParentActive = o.parent_->ActiveInHierarchy();
            knownGeneration = activityGeneration_;
        }
        return knownParentActive;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // A cleared region's grains lie all over memory: asking for those a few places ahead now
        // hides the wait for each (their objects a little later, once the animation is in).
        if (i + prefetch::kFar < n) prefetch::Lines(animations_[i + prefetch::kFar]);
        if (i + prefetch::kNear < n && animations_[i + prefetch::kNear]) prefetch::Line(animations_[i + prefetch::kNear]->object_);
        Animation* a = animations_[i];
        if (!a || a->Object().destroyPending_ || !activeInHierarchy(a->Object())) continue;
        a->Advance(gameStep, realStep);
        if (!a->IsPlaying() && a->pending_.Empty() && a->registryIndex_ >= 0) {
            animations_[static_cast<std::size_t>(a->registryIndex_)] = nullptr;
            a->registryIndex_ = -1;
            --a->Object().registeredAnimations_;
        }
    }
}

void Engine::FlushDestroys() {
    const double now = clock_.GameTime();
    for (std::size_t i = 0; i < timedDestroys_.size();) {
        if (timedDestroys_[i].dueGameTime <= now + kTimeEpsilon) {
            SceneObject* o = timedDestroys_[i].object;
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            o->hasTimedDestroy_ = false;
            Destroy(*o);
        } else {
            ++i;
        }
    }
    // First every queued object goes out of the engine's lists, with its OnDisable calls; objects
    // those calls destroy join the queue and are handled in this same loop. Nothing is freed yet,
    // so an OnDisable never meets a freed object.
    flushing_ = true;
    bool timedGone = false;
    sweep_.clear();
    bool sweepRoots = false;
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (i + prefetch::kFar < destroyQueue_.size()) prefetch::Line(destroyQueue_[i + prefetch::kFar]);
        SceneObject* o = destroyQueue_[i];
        if (!o || o->removed_) continue;
        if (o->ActiveInHierarchy()) o->HierarchyDeactivated();
        timedGone |= Forget(*o).timed;
        leaving_.push_back(o);
        // The parents that lose children; a big clear's grains all share one, which is noted once.
        if (!o->parent_) sweepRoots = true;
        else if (sweep_.empty() || sweep_.back() != o->parent_) sweep_.push_back(o->parent_);
    }
    // An open screen that is leaving the scene (itself or with what holds it) covers nothing; asked
    // while the tree is still whole.
    if (overlays_.Covers())
        overlays_.Forget([](const SceneObject* o) {
            for (const SceneObject* at = o; at; at = at->Parent())
                if (at->removed_) return true;
            return false;
        });
    if (!leaving_.empty()) leavingSet_.Fill(leaving_);
    leaving_.clear();
    if (timedGone) std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return t.object->removed_; });
    // Then each parent drops its removed children in one pass (a big clear takes thousands of
    // grains from one board); an object under a removed parent goes with that parent.
    std::sort(sweep_.begin(), sweep_.end());
    sweep_.erase(std::unique(sweep_.begin(), sweep_.end()), sweep_.end());
    for (SceneObject* parent : sweep_)
        if (!parent->removed_) SweepRemoved(parent->children_, parent);
    if (sweepRoots) SweepRemoved(roots_, nullptr);
    destroyQueue_.clear();
    flushing_ = false;
}

void Engine::AddressSet::Fill(const std::vector<SceneObject*>& objects) {
    std::size_t size = 16;
    while (size < 2 * objects.size()) size *= 2;
    slots_.assign(size, nullptr);
    shift_ = 64;
    for (std::size_t s = size; s > 1; s /= 2) --shift_;
    for (SceneObject* o : objects)
        for (std::size_t i = Slot(o);; i = (i + 1) & (slots_.size() - 1))
            if (!slots_[i] || slots_[i] == o) {
                slots_[i] = o;
                break;
            }
}

bool Engine::AddressSet::Contains(const SceneObject* o) const {
    if (slots_.empty()) return false;
    for (std::size_t i = Slot(o);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i] == o) return true;
        if (!slots_[i]) return false;
    }
}

std::size_t Engine::AddressSet::Slot(const SceneObject* o) const {
    // Fibonacci hashing: the high bits of the product spread addresses that differ only low down.
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o));
    return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull) >> shift_);
}

void Engine::SweepRemoved(std::vector<std::unique_ptr<SceneObject>>& list, SceneObject* parent) {
    int parts = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Told by address, so that the children that stay (most of a board's grains) are not read.
        if (leavingSet_.Contains(list[i].get())) {
            parts += list[i]->partsInTree_;
            Bury(std::move(list[i]));
        } else {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    if (parent && parts > 0) parent->CountParts(-parts);
}

void Engine::Bury(std::unique_ptr<SceneObject> object) {
    // A buried object's parent may be freed before it; nothing reads `parent_` of a buried object.
    if (object->partsInTree_ == 0) {
        buried_.push_back(std::move(object));
        return;
    }
    auto& children = object->children_;
    if (object->partsInTree_ == object->partsHere_) {
        // No child has parts (a board's grains): they all wait, without one of them being read.
        buried_.insert(buried_.end(), std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
    } else {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i + prefetch::kFar < children.size()) prefetch::Line(children[i + prefetch::kFar].get());
            Bury(std::move(children[i]));
        }
    }
    children.clear();
}  // `object` and its parts are freed here

void Engine::FreeBuried(std::size_t budget) {
    while (budget > 0 && !buried_.empty()) {
        const std::size_t n = buried_.size();
        if (n > prefetch::kFar) prefetch::Line(buried_[n - 1 - prefetch::kFar].get());
        if (n > prefetch::kNear) prefetch::Line(buried_[n - 1 - prefetch::kNear]->components_.data());
        SceneObject& last = *buried_.back();
        if (!last.children_.empty()) {
            std::unique_ptr<SceneObject> child = std::move(last.children_.back());
            last.children_.pop_back();
            buried_.push_back(std::move(child));
            continue;
        }
        buried_.pop_back();
        --budget;
    }
}

void Engine::CompactRegistries() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < behaviours_.size(); ++r)
        if (behaviours_[r]) {
            behaviours_[r]->registryIndex_ = static_cast<int>(w);
            behaviours_[w++] = behaviours_[r];
        }
    behaviours_.resize(w);
    w = 0;
    for (std::size_t r = 0; r < animations_.size(); ++r)
        if (animations_[r]) {
            animations_[r]->registryIndex_ = static_cast<int>(w);
            animations_[w++] = animations_[r];
        }
    animations_.resize(w);
}

const DrawList& Engine::BuildDrawList() const {
    DrawList::Shifts shifts;
    const Camera* camera = MainCamera();
    if (drag_ && camera) {
        // The finger's latest point among the events not yet taken into a frame; none, or the one
        // the last step saw, draws the scene as it stands.
        const int finger = drag_->fingerId;
        const auto& pending = touches_.Pending();
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            if (it->fingerId != finger || it->kind == TouchQueue::Kind::Cancel) continue;
            if (!std::isfinite(it->position.x) || !std::isfinite(it->position.y)) continue;
            const Vector2 seen = touches_.PositionOf(finger);
            if (it->position.x == seen.x && it->position.y == seen.y) break;
            const Vector2 world = camera->ScreenToWorld(it->position);
            for (const DragFollow::Group& group : drag_->groups) {
                Vector2 shift = group.shift ? group.shift(world) : Vector2(0.0f, 0.0f);
                if (!std::isfinite(shift.x) || !std::isfinite(shift.y)) shift = Vector2(0.0f, 0.0f);
                using Shown = DrawList::Shift::Shown;
                const Shown shown = !group.shown ? Shown::AsItIs : group.shown(it->position, world) ? Shown::Shown : Shown::Hidden;
                if (shift.x == 0.0f && shift.y == 0.0f && shown == Shown::AsItIs) continue;
                for (const SceneObject* object : group.objects)
                    if (object) shifts.push_back({object, shift, shown});
            }
            break;
        }
    }
    drawList_.Build(*this, std::move(shifts));
    return drawList_;
}

const std::vector<const SceneObject*>& Engine::Canvases() const {
    if (canvasesAt_ != buttonChanges_) {
        canvases_.clear();
        ForEachObject([&](SceneObject& o) {
            for (const auto& c : o.Components())
                if (c->TypeKey() == TypeKeyOf<UiCanvas>()) {
                    canvases_.push_back(&o);
                    break;
                }
        });
        canvasesAt_ = buttonChanges_;
    }
    return canvases_;
}

const std::vector<DrawList::UiEntry>& Engine::Interface() const {
    // Both counts only grow, so their sum changes whenever one of them does.
    const std::uint64_t at = interfaceChanges_ + overlays_.Changes();
    if (at != interfaceAt_) {
        interface_.clear();
        DrawList::CollectInterface(*this, interface_);
        faces_.clear();
        for (const DrawList::UiEntry& item : interface_)
            if (item.button) faces_.push_back(&item);
        interfaceAt_ = at;
    }
    return interface_;
}

const std::vector<const DrawList::UiEntry*>& Engine::ButtonFaces() const {
    Interface();
    return faces_;
}

void Engine::RunFrame(double realStep) {
    drag_.reset();  // this frame's steps say again what follows the finger
    const double gameStep = clock_.BeginFrame(realStep);
    keyboard_.BeginFrame();
    touches_.BeginFrame();
    for (FrameEventSource* source : eventSources_) source->PumpEvents();
    buttons_.PressDue(touches_);
    RunStarts();

    // The clock has already bounded the step (kLongestFrame), so every fixed step it owes runs.
    fixedAccumulator_ += gameStep;
    while (fixedAccumulator_ + kTimeEpsilon >= EngineClock::kFixedStep) {
        fixedAccumulator_ -= EngineClock::kFixedStep;
        clock_.SetInFixedStep(true);
        ForEachLiveBehaviour([](Behaviour& b) { b.OnFixedStep(); });
        clock_.SetInFixedStep(false);
    }

    RunStarts();
    ForEachLiveBehaviour([](Behaviour& b) { b.OnFrameTick(); });
    StepRoutines();
    StepAnimations();
    FlushDestroys();
    CompactRegistries();

    if (reloadPending_) {
        reloadPending_ = false;
        ClearScene();
        Build();
    }
    keyboard_.Settle(touches_);
    if (renderer_) renderer_(*this);
    FreeBuried(kFreedPerFrame);
}

void Engine::SendPause(bool paused) {
    ForEachLiveBehaviour([paused](Behaviour& b) { b.OnPause(paused); });
}

void Engine::SendFocus(bool focused) {
    ForEachLiveBehaviour([focused](Behaviour& b) { b.OnFocus(focused); });
}

void Engine::SendQuit() {
    ForEachLiveBehaviour([](Behaviour& b) { b.OnQuit(); });
}
