// What covers the board now: the screens, dialogs and ads open over the game, in the order they
// opened. The scene keeps one (`Scene::Overlays()`), emptied at every reload.
//
// The newest is on top. Every painter draws each open overlay's subtree above everything that is
// not in an overlay above it (the stack decides before a canvas's sort order or a draw order does),
// and a tap reaches only the buttons of the top overlay while any is open; a press by handler name
// is not held back by it, but for a screen that refuses presses under it (an ad covering the whole
// screen: RefusePressesUnder). Whatever needs to know whether play is covered asks `Covers()` (the
// board's `BlockControlsFlag` follows it), or listens to `changed`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "platform/Signal.h"

class OverlayStack {
public:
    // Puts `screen` on top; one already open is raised to the top.
    void Open(SceneObject& screen) {
        std::erase(open_, &screen);
        open_.push_back(&screen);
        Renumber();
    }
    // Takes `screen` off wherever it is; a screen that is not open is left alone.
    void Close(SceneObject& screen) {
        if (std::find(open_.begin(), open_.end(), &screen) == open_.end()) return;
        std::erase(open_, &screen);
        screen.overlayLayer_ = 0;
        ++changes_;
        Renumber();
    }
    void Set(SceneObject& screen, bool open) { open ? Open(screen) : Close(screen); }
    bool Covers() const { return !open_.empty(); }
    bool IsOpen(const SceneObject& screen) const { return screen.overlayLayer_ != 0; }
    SceneObject* Top() const { return open_.empty() ? nullptr : open_.back(); }
    // Bottom first.
    const std::vector<SceneObject*>& Stack() const { return open_; }
    // The layer an object is drawn in: that of the highest open overlay it lies in (1 for the
    // bottom one), 0 outside every overlay.
    static int LayerOf(const SceneObject& o) {
        int layer = 0;
        for (const SceneObject* at = &o; at; at = at->Parent()) layer = std::max(layer, at->OverlayLayer());
        return layer;
    }
    int TopLayer() const { return static_cast<int>(open_.size()); }

    // While `reason` gives one (it is asked at each press), a press by handler name is refused with
    // it unless a button bound to that handler lies in `screen`: a screen that covers everything
    // keeps even a scripted press off what lies under it. The buttons' router asks; kept until the
    // next reload.
    struct PressRefusal {
        const SceneObject* screen;
        std::function<std::string()> reason;
    };
    void RefusePressesUnder(const SceneObject& screen, std::function<std::string()> reason) {
        refusals_.push_back({&screen, std::move(reason)});
    }
    const std::vector<PressRefusal>& PressRefusals() const { return refusals_; }

    // Engine side: a reload, or objects that have left the scene.
    void Clear() {
        for (SceneObject* o : open_) o->overlayLayer_ = 0;
        open_.clear();
        refusals_.clear();
        ++changes_;
        changed.Emit();
    }
    template <class Gone>
    void Forget(Gone gone) {
        const std::size_t before = open_.size();
        std::erase_if(open_, gone);
        if (open_.size() != before) Renumber();
    }

    // After every change of the stack.
    Signal<> changed;
    // Counts the changes of any open screen's layer (a screen opened again on top changes none):
    // what was laid out by layer stays so while it stands.
    std::uint64_t Changes() const { return changes_; }

private:
    void Renumber() {
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const auto layer = static_cast<std::uint8_t>(std::min<std::size_t>(i + 1, 255));
            if (open_[i]->overlayLayer_ != layer) ++changes_;
            open_[i]->overlayLayer_ = layer;
        }
        changed.Emit();
    }

    std::vector<SceneObject*> open_;
    std::vector<PressRefusal> refusals_;
    std::uint64_t changes_ = 0;
};
