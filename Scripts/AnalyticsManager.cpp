/*
 * Counts the start, may ask for the notification permission, and then hands over to a routine that
 * waits for the push dependency check. Only when that check succeeds are the token and message
 * handlers subscribed and the launch extras examined. The two subscription ids link the routine to
 * OnDisable, where 0 means nothing is subscribed.
 */
#include "Scripts/AnalyticsManager.h"

#include "Scripts/LaunchNumber.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/PushStatus.h"

#include "platform/Analytics.h"
#include "platform/Permissions.h"
#include "platform/Preferences.h"

namespace {
const char* const kNotificationPermission = "android.permission.POST_NOTIFICATIONS";
// Where this start of the app keeps the count it read.
const char* const kLaunchRead = "AnalyticsManager.LaunchNumber";
}  // namespace

int AnalyticsManager::GetGameLaunchNumber() {
    // A reload of the scene is the same start of the app: it reads what the start read.
    if (const auto read = GetScene().LaunchValue(kLaunchRead)) return *read;
    // The very first start returns 0 and stores 1; the next one reads that 1 and stores its
    // successor. The number returned is the one from before the update.
    int n = 0;
    if (Prefs().HasKey(prefkeys::kLaunchNumber)) {
        n = Prefs().GetInt(prefkeys::kLaunchNumber);
        Prefs().SetInt(prefkeys::kLaunchNumber, NextLaunchNumber(n));
    } else {
        Prefs().SetInt(prefkeys::kLaunchNumber, 1);
    }
    GetScene().SetLaunchValue(kLaunchRead, n);
    return n;
}

void AnalyticsManager::OnStart() {
    const int n = GetGameLaunchNumber();
    PermissionService& permissions = GetScene().Permissions();
    // 0 % 3 is 0, so the first start already asks, while counts 1 and 2 do not. A permission
    // already granted is not requested again.
    if (n % 3 == 0 && !permissions.HasUserAuthorizedPermission(kNotificationPermission))
        permissions.RequestUserPermission(kNotificationPermission);
    StartRoutine(CheckDependencies());
}

Routine AnalyticsManager::CheckDependencies() {
    const auto check = GetScene().Push().CheckAndFixDependencies();
    WaitForOperation checkDone{check};
    // The result is read only after this wait, when the operation has finished.
    co_await checkDone;
    const DependencyStatus status = check->Result();
    if (status != DependencyStatus::Available) {
        Log().Error(std::string("Could not resolve all push messaging dependencies: ") + DependencyStatusName(status));
        // Leaving here keeps both ids at 0, so OnDisable has nothing to remove.
        co_return;
    }
    app = &GetScene().Analytics();
    PushService& push = GetScene().Push();
    tokenSubscription = push.TokenReceived.Subscribe([this](const std::string& token) { OnTokenReceived(token); });
    messageSubscription = push.MessageReceived.Subscribe([this](const PushMessage& message) { OnMessageReceived(message); });
    CheckNotificationOpen();
}

void AnalyticsManager::OnDisable() {
    // The handlers go with the object: a reloaded scene's manager subscribes afresh.
    if (tokenSubscription) GetScene().Push().TokenReceived.Unsubscribe(tokenSubscription);
    if (messageSubscription) GetScene().Push().MessageReceived.Unsubscribe(messageSubscription);
    // Zeroed ids make a second OnDisable do nothing.
    tokenSubscription = messageSubscription = 0;
}

void AnalyticsManager::OnTokenReceived(const std::string&) {
    // The token is a credential of this installation: it is never written out.
    Log().Info("Received a registration token");
}

void AnalyticsManager::OnMessageReceived(const PushMessage& message) {
    Log().Info("Received a new message");
    // A message may come without a notification part, and then there is no title or body to read.
    if (message.notification) {
        Log().Info("Title: " + message.notification->title);
        Log().Info("Body: " + message.notification->body);
    }
}

void AnalyticsManager::CheckNotificationOpen() {
    const auto& extras = GetScene().Permissions().LaunchExtras();
    if (extras.empty()) return;
    // This key among the launch extras marks a start from a push notification; other extras alone
    // do not count as one.
    if (extras.count("google.message_id")) {
        Log().Info("App opened via notification");
        GetScene().Analytics().LogEvent("notification_opened");
    }
}
