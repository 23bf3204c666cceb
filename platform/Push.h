// The push-messaging service: a dependency check, then token and message events.
//
// Contract:
// - CheckAndFixDependencies starts a check that runs in the background; its operation reports
//   IsDone once the status is known. Read Result only on the main thread after IsDone (a routine
//   waiting on the operation resumes on the main thread), and subscribe only after an Available
//   result.
// - TokenReceived is raised on the main thread with the device's registration token once the
//   listener is subscribed (the token is a credential: never log or show it). The token is made
//   once per installation and stays the same across starts.
// - MessageReceived is raised on the main thread for each message, once; `notification` is empty
//   for a data-only message.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Routine.h"
#include "Signal.h"

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailablePermission, UnavailableUpdating, UnavailableUpdaterequired, UnavailableOther };

class DependencyCheck : public AsyncOperation {
public:
    virtual DependencyStatus Result() const = 0;
};

struct PushNotificationPart {
    std::string title;
    std::string body;
};

struct PushMessage {
    std::string from;
    std::optional<PushNotificationPart> notification;
};

class PushService {
public:
    virtual ~PushService() = default;
    // Starts the check; the result is read on the main thread once the operation is done.
    virtual std::shared_ptr<const DependencyCheck> CheckAndFixDependencies() = 0;

    Signal<std::string> TokenReceived;
    Signal<PushMessage> MessageReceived;
};
