// What the local service stand-ins put on the screen, above the game: the ad banner strip at the
// bottom, the placeholder ad that covers the screen with its countdown and close button, and, in
// the window, the permission prompt and the store-review placeholder. A behaviour on its own
// canvas, added after the game scene at every load; it only mirrors the services' state and hands
// the player's taps back to them.
#pragma once

#include "engine/SceneObject.h"

class LocalAdService;
class StoredPermissions;
class LocalReviewService;
class UiBuilder;

class LocalServiceOverlay : public BehaviourOf<LocalServiceOverlay> {
public:
    // The services must outlive the scene. `permissions` and `review` may be null (headless: a
    // script answers them, nothing is drawn).
    LocalServiceOverlay(LocalAdService& ads, StoredPermissions* permissions, LocalReviewService* review)
        : ads_(&ads), permissions_(permissions), review_(review) {}

    // Builds the overlay's objects with the scene's own kit `ui`, under a new canvas of `scene`, and
    // attaches the behaviour.
    static LocalServiceOverlay& Build(Scene& scene, UiBuilder& ui, LocalAdService& ads, StoredPermissions* permissions,
                                      LocalReviewService* review);

    void OnFrameTick() override;

private:
    void Sync();

    LocalAdService* ads_;
    StoredPermissions* permissions_;
    LocalReviewService* review_;

    SceneObject* banner_ = nullptr;
    SceneObject* ad_ = nullptr;
    TextLabel* adTitle_ = nullptr;
    TextLabel* adCountdown_ = nullptr;
    SceneObject* adClose_ = nullptr;
    SceneObject* adSkip_ = nullptr;
    SceneObject* prompt_ = nullptr;
    TextLabel* promptText_ = nullptr;
    SceneObject* reviewPlaceholder_ = nullptr;
};
