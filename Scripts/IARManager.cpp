#include "Scripts/IARManager.h"

#include "Scripts/LaunchNumber.h"
#include "Scripts/SceneBits.h"
#include "engine/Overlays.h"
#include "platform/Preferences.h"

void IARManager::OnStart() {
    // A reload of the scene is the same start of the app: the count this start read, nothing counted.
    std::optional<int> n = GetScene().LaunchValue(launchReadKey);
    if (!n) {
        if (Prefs().HasKey(launchNumKey)) {
            n = Prefs().GetInt(launchNumKey);
            Prefs().SetInt(launchNumKey, NextLaunchNumber(*n));
        } else {
            n = 0;  // the first start of all shows nothing
            Prefs().SetInt(launchNumKey, 1);
        }
        GetScene().SetLaunchValue(launchReadKey, *n);
    }
    // Only over the menu: a scene that goes straight into play (a restart) has no menu to ask on.
    const bool onMenu = Required(MainMenuCanvas, "MainMenuCanvas") && MainMenuCanvas->ActiveInHierarchy();
    if (*n > 5 && !Prefs().HasKey(playerRatedKey) && onMenu) {
        Trigger(InGameReviewScreen, "SlideIn");
        if (InGameReviewScreen) GetScene().Overlays().Open(*InGameReviewScreen);
    }
}

void IARManager::RateButton() {
    StartRoutine(RequestReviews());
    Trigger(InGameReviewScreen, "SlideOut");
    if (InGameReviewScreen) GetScene().Overlays().Close(*InGameReviewScreen);
    Prefs().SetInt(playerRatedKey, 1);
}

void IARManager::DismissWithTheMenu() {
    if (InGameReviewScreen && GetScene().Overlays().IsOpen(*InGameReviewScreen)) LaterButton();
}

void IARManager::LaterButton() {
    Trigger(InGameReviewScreen, "SlideOut");
    if (InGameReviewScreen) GetScene().Overlays().Close(*InGameReviewScreen);
}

Routine IARManager::RequestReviews() {
    Log().Info("IAR Manager");
    _reviewManager = &GetScene().Review();
    const auto request = _reviewManager->RequestReviewFlow();
    WaitForOperation requestDone{request};
    co_await requestDone;
    if (request->Error() != ReviewError::NoError) {
        Log().Error("IAR Manager ERROR 1");
        co_return;
    }
    _playReviewInfo = request->Ticket();
    const auto launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    WaitForOperation launchDone{launch};
    co_await launchDone;
    _playReviewInfo.reset();
    if (launch->Error() != ReviewError::NoError) {
        Log().Error("IAR Manager ERROR 2");
        co_return;
    }
    co_await WaitForFrame{};
}

std::vector<SceneReference> IARManager::SceneReferences() const {
    return {Ref("InGameReviewScreen", InGameReviewScreen), Ref("MainMenuCanvas", MainMenuCanvas)};
}
