// The animation player: triggers select clips, clips pose their object and leave their state at the end.
#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Prefetch.h"

namespace {
const std::string kIdle;
}

void Animation::AddTrigger(std::string trigger, AnimationClipRef clip) {
    if (bindings_.use_count() > 1) bindings_ = std::make_shared<std::vector<Binding>>(*bindings_);
    for (auto& b : *bindings_)
        if (b.trigger == trigger) {
            b.clip = std::move(clip);
            return;
        }
    bindings_->push_back({std::move(trigger), std::move(clip)});
}

bool Animation::HasTrigger(const std::string& trigger) const {
    return std::any_of(bindings_->begin(), bindings_->end(), [&](const Binding& b) { return b.trigger == trigger; });
}

void Animation::SetTrigger(const std::string& trigger) {
    if (std::find(pending_.begin(), pending_.end(), trigger) == pending_.end()) pending_.push_back(trigger);
    Touch();
}

void Animation::EnableAndTrigger(std::span<Animation* const> animations, const std::string& trigger) {
    const std::size_t n = animations.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + prefetch::kFar < n) prefetch::Lines(animations[i + prefetch::kFar]);
        if (i + prefetch::kNear < n) {
            const Animation* near = animations[i + prefetch::kNear];
            if (near && near->HasObject()) prefetch::Line(&near->Object());
        }
        if (Animation* a = animations[i]) {
            a->SetEnabled(true);
            a->SetTrigger(trigger);
        }
    }
}

bool Animation::IsTriggerPending(const std::string& trigger) const {
    return std::find(pending_.begin(), pending_.end(), trigger) != pending_.end();
}

void Animation::ResetTrigger(const std::string& trigger) { std::erase(pending_, trigger); }

void Animation::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled_) Touch();
}

const std::string& Animation::CurrentState() const { return current_ ? current_->name : kIdle; }

void Animation::Touch() {
    if (registryIndex_ < 0 && (current_ || !pending_.empty())) static_cast<Engine&>(GetScene()).RegisterAnimation(*this);
}

void Animation::Enter(const AnimationClipRef& clip) {
    current_ = clip;
    time_ = 0.0f;
    if (current_->sample) current_->sample(Object(), 0.0f);
}

void Animation::ExitCurrent() {
    if (!current_) return;
    AnimationClipRef left = std::move(current_);
    current_ = nullptr;
    time_ = 0.0f;
    for (const auto& sb : left->stateBehaviours) sb->OnStateExit(*this, left->name, 0);
}

void Animation::Advance(double gameStep, double realStep) {
    if (!enabled_) return;
    if (!pending_.empty()) {
        std::vector<std::string> fired;
        fired.swap(pending_);
        for (const auto& t : fired) {
            auto it = std::find_if(bindings_->begin(), bindings_->end(), [&](const Binding& b) { return b.trigger == t; });
            if (it == bindings_->end() || !it->clip) continue;
            ExitCurrent();
            Enter(it->clip);
        }
    }
    if (!current_) return;
    time_ += static_cast<float>(current_->time == ClipTime::Real ? realStep : gameStep);
    const float length = std::max(current_->length, 1e-4f);
    if (time_ >= length && current_->loop) time_ = std::fmod(time_, length);
    if (current_->sample) current_->sample(Object(), std::min(time_ / length, 1.0f));
    if (time_ >= length && !current_->loop) {
        const bool hide = current_->hideAtEnd;
        ExitCurrent();
        if (hide) Object().SetActive(false);
    }
}

std::unique_ptr<Component> Animation::CloneComponent() const {
    std::unique_ptr<Animation> copy(new Animation(bindings_));
    copy->enabled_ = enabled_;
    return copy;
}
