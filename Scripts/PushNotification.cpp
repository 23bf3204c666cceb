/*
 * Asks for the notification permission if it is not yet granted, then listens to the push service
 * for tokens and messages, which it only logs; the ids stored at start let the disable step end
 * both subscriptions.
 */
#include "Scripts/PushNotification.h"

#include "platform/Permissions.h"

namespace {
const char* const kNotificationPermission = "android.permission.POST_NOTIFICATIONS";
}  // namespace

void PushNotification::OnStart() {
    PermissionService& permissions = GetScene().Permissions();
    if (!permissions.HasUserAuthorizedPermission(kNotificationPermission))
        permissions.RequestUserPermission(kNotificationPermission);
    PushService& push = GetScene().Push();
    // The callbacks capture this object, so they must be unsubscribed before it goes away.
    tokenSubscription = push.TokenReceived.Subscribe([this](const std::string& token) { OnTokenReceived(token); });
    messageSubscription = push.MessageReceived.Subscribe([this](const PushMessage& message) { OnMessageReceived(message); });
}

void PushNotification::OnDisable() {
    // Zero stands for no subscription, so a second disable does nothing.
    if (tokenSubscription) GetScene().Push().TokenReceived.Unsubscribe(tokenSubscription);
    if (messageSubscription) GetScene().Push().MessageReceived.Unsubscribe(messageSubscription);
    tokenSubscription = messageSubscription = 0;
}

// Logs the arrival but not the token itself.
void PushNotification::OnTokenReceived(const std::string&) { Log().Info("Push: a registration token was received"); }

void PushNotification::OnMessageReceived(const PushMessage& message) {
    Log().Info("Received a new message from: " + message.from);
}
