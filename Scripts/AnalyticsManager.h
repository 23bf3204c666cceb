// Analytics start-up: counts app starts, asks for the notification permission on every third,
// waits for the push service's dependency check, then listens for push tokens and messages and
// reports an app opened from a notification.
#pragma once

#include "platform/Push.h"
#include "engine/SceneObject.h"

class AnalyticsManager : public BehaviourOf<AnalyticsManager> {
public:
    void OnStart() override;
    void OnDisable() override;

    // The starts counted before this one; counts this one in "LaunchNumber" (once per start of the
    // app: after a reload of the scene it returns the same number again and counts nothing).
    int GetGameLaunchNumber();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const PushMessage& message);
    // Logs "notification_opened" when the app was launched from a push notification.
    void CheckNotificationOpen();

private:
    // The dependency check runs in the background; the routine resumes on the main thread.
    Routine CheckDependencies();

    // The analytics service's default app: set once the services are available, not read afterwards.
    AnalyticsService* app = nullptr;
    int tokenSubscription = 0;
    int messageSubscription = 0;
};
