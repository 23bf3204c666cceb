// A second, simpler push listener: asks for the notification permission at every start and logs
// tokens and messages.
#pragma once

#include "platform/Push.h"
#include "engine/SceneObject.h"

class PushNotification : public BehaviourOf<PushNotification> {
public:
    void OnStart() override;
    void OnDisable() override;
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const PushMessage& message);

private:
    int tokenSubscription = 0;
    int messageSubscription = 0;
};
