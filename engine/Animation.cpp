// The animation player: triggers select clips, clips pose their object and leave their state at the end.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Engine.h"
#include "engine/Prefetch.h"

namespace {
// CurrentState returns a reference, so its answer for "no clip" has to be an object that outlives
// the call.
const std::string kIdle;
}

bool Animation::PendingTriggers::Contains(std::uint16_t binding) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (At(i) == binding) return true;
    return false;
}

// Keeps the order of first firing and ignores a repeat. Slots below kInline live in the object
// itself; slot i beyond them is entry i - kInline of the heap list, made only when first needed.
void Animation::PendingTriggers::Add(std::uint16_t binding) {
    if (Contains(binding)) return;
    if (count_ < kInline) {
        inline_[count_] = binding;
    } else {
        if (!more_) more_ = std::make_unique<std::vector<std::uint16_t>>();
        more_->push_back(binding);
    }
    ++count_;
}

// Closes the gap in place: kept never runs ahead of i, so a write only lands on a slot already
// read. Removing 7 from 4, 7, 9 moves 9 to slot 1 and leaves a count of 2.
void Animation::PendingTriggers::Remove(std::uint16_t binding) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const std::uint16_t b = At(i);
        if (b == binding) continue;
        if (kept < kInline) {
            inline_[kept] = b;
        } else {
            (*more_)[kept - kInline] = b;
        }
        ++kept;
    }
    count_ = static_cast<std::uint16_t>(kept);
    // The heap list must match the count, or the next Add would append behind stale entries.
    if (more_) more_->resize(kept > kInline ? kept - kInline : 0);
}

const AnimationClip* Animation::ClipAt(std::uint16_t binding) const {
    return binding < bindings_->size() ? (*bindings_)[binding].clip.get() : nullptr;
}

int Animation::FindBinding(const std::string& trigger) const {
    const Bindings& list = *bindings_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].trigger == trigger) return static_cast<int>(i);
    return -1;
}

// Clones share one list, so it is copied before the first change by a sharer. The copy keeps every
// index, which leaves pending triggers valid.
Animation::Bindings& Animation::OwnBindings() {
    if (bindings_.use_count() > 1) bindings_ = std::make_shared<Bindings>(*bindings_);
    return *bindings_;
}

void Animation::AddTrigger(std::string trigger, AnimationClipRef clip) {
    Bindings& list = OwnBindings();
    for (auto& b : list)
        if (b.trigger == trigger) {
            // The clip playing (or leaving) stays alive until it is done with.
            if (b.clip && (b.clip.get() == current_ || b.clip.get() == exiting_)) replaced_ = std::move(b.clip);
            b.clip = std::move(clip);
            b.declared = true;
            return;
        }
    // Appended at the end, since pending triggers are stored as indexes into this list.
    list.push_back({std::move(trigger), std::move(clip), true});
}

bool Animation::HasTrigger(const std::string& trigger) const {
    const int b = FindBinding(trigger);
    // A name that SetTrigger merely remembered is not declared and does not count.
    return b >= 0 && (*bindings_)[static_cast<std::size_t>(b)].declared;
}

void Animation::Fire(std::uint16_t binding) {
    pending_.Add(binding);
    Touch();
}

void Animation::SetTrigger(const std::string& trigger) {
    int b = FindBinding(trigger);
    if (b < 0) {
        // Remembered by name: a clip given to it before the next advance plays then.
        Bindings& list = OwnBindings();
        // Indexes are 16 bits wide, so a new name is dropped once the list is full.
        if (list.size() >= std::numeric_limits<std::uint16_t>::max()) return;
        list.push_back({trigger, nullptr, false});
        b = static_cast<int>(list.size() - 1);
    }
    Fire(static_cast<std::uint16_t>(b));
}

void Animation::EnableAndTrigger(std::span<Animation* const> animations, const std::string& trigger) {
    const std::size_t n = animations.size();
    // The grains of a board share one binding list: the trigger is looked up once for all of them.
    const Bindings* known = nullptr;
    int knownBinding = -1;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + prefetch::kFar < n) prefetch::Lines(animations[i + prefetch::kFar]);
        if (i + prefetch::kNear < n) {
            const Animation* near = animations[i + prefetch::kNear];
            if (near && near->HasObject()) prefetch::Line(&near->Object());
        }
        Animation* a = animations[i];
        if (!a) continue;
        a->SetEnabled(true);
        if (a->bindings_.get() == known && knownBinding >= 0) {
            a->Fire(static_cast<std::uint16_t>(knownBinding));
            continue;
        }
        a->SetTrigger(trigger);
        // Read after SetTrigger, which may have swapped a shared list for a private copy; the
        // index holds only for that list.
        known = a->bindings_.get();
        knownBinding = a->FindBinding(trigger);
    }
}

bool Animation::IsTriggerPending(const std::string& trigger) const {
    const int b = FindBinding(trigger);
    return b >= 0 && pending_.Contains(static_cast<std::uint16_t>(b));
}

void Animation::ResetTrigger(const std::string& trigger) {
    const int b = FindBinding(trigger);
    if (b >= 0) pending_.Remove(static_cast<std::uint16_t>(b));
}

void Animation::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled_) Touch();
}

const std::string& Animation::CurrentState() const { return current_ ? current_->name : kIdle; }

void Animation::Touch() {
    // Only an animation with a clip or a pending trigger needs stepping, and a registered one must
    // not be listed twice.
    if (registryIndex_ < 0 && (current_ || !pending_.Empty())) static_cast<Engine&>(GetScene()).RegisterAnimation(*this);
}

void Animation::Enter(const AnimationClip* clip) {
    current_ = clip;
    time_ = 0.0f;
    if (current_->sample) current_->sample(Object(), 0.0f);
}

void Animation::ExitCurrent() {
    if (!current_) return;
    const AnimationClip* left = current_;
    // Cleared before the behaviours run, so they already see no current clip; exiting_ lets
    // AddTrigger recognise the clip and keep it alive if they replace it.
    current_ = nullptr;
    time_ = 0.0f;
    if (!left->stateBehaviours.empty()) {
        exiting_ = left;
        for (const auto& sb : left->stateBehaviours) sb->OnStateExit(*this, left->name, 0);
        exiting_ = nullptr;
    }
    // Released only now, because the loop above reads the clip's own list and name.
    replaced_.reset();
}

void Animation::Advance(double gameStep, double realStep) {
    if (!enabled_) return;
    if (!pending_.Empty()) {
        // Taken out first: a state exit may fire triggers for the next advance.
        const PendingTriggers fired = std::exchange(pending_, {});
        // Each trigger with a clip ends the one before, so the last such trigger wins; those
        // without a clip leave the playing one alone.
        for (std::size_t i = 0; i < fired.Size(); ++i) {
            const std::uint16_t b = fired.At(i);
            if (!ClipAt(b)) continue;
            ExitCurrent();
            // Read again: a state exit may have given the trigger another clip.
            if (const AnimationClip* clip = ClipAt(b)) Enter(clip);
        }
    }
    if (!current_) return;
    time_ += static_cast<float>(current_->time == ClipTime::Real ? realStep : gameStep);
    // The floor keeps the division and fmod below away from a zero length.
    const float length = std::max(current_->length, 1e-4f);
    // With a length of 0.5, a time of 1.2 wraps to 0.2 and poses at 0.4 of the clip.
    if (time_ >= length && current_->loop) time_ = std::fmod(time_, length);
    if (current_->sample) current_->sample(Object(), std::min(time_ / length, 1.0f));
    if (time_ >= length && !current_->loop) {
        // Read first, as ExitCurrent clears current_ and may free the clip.
        const bool hide = current_->hideAtEnd;
        ExitCurrent();
        if (hide) Object().SetActive(false);
    }
}

std::unique_ptr<Component> Animation::CloneComponent() const {
    // The clone shares the bindings, but the running clip and pending triggers are not carried
    // over.
    std::unique_ptr<Animation> copy(new Animation(bindings_));
    copy->enabled_ = enabled_;
    return copy;
}
