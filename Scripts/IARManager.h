// The review prompt: once a player has started the game often enough, a small review screen slides
// in at the scene's start until they choose to rate; rating hands over to the store's review dialog.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/PrefKeys.h"
#include "platform/Review.h"
#include "engine/SceneObject.h"

class IARManager : public BehaviourOf<IARManager> {
public:
    void OnStart() override;
    std::vector<SceneReference> SceneReferences() const override;
    // The review screen's rate button: opens the store's dialog; the screen never returns.
    void RateButton();
    // The review screen's later button: closes the screen until the next scene start.
    void LaterButton();
    // Play leaves the menu the screen sits on: it slides away as after Later, if it is up.
    void DismissWithTheMenu();
    // Asks the review service for a flow and launches the store's dialog with it.
    Routine RequestReviews();

    SceneObject* InGameReviewScreen = nullptr;
    SceneObject* MainMenuCanvas = nullptr;  // the screen it sits on: a scene that starts in play shows none

private:
    ReviewService* _reviewManager = nullptr;
    std::optional<ReviewTicket> _playReviewInfo;
    const std::string launchNumKey = prefkeys::kLaunchNumber;
    const std::string playerRatedKey = prefkeys::kPlayerRated;
    // Where this start of the app keeps the count it read.
    const std::string launchReadKey = "IARManager.LaunchNumber";
};
