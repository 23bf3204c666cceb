// The OS's runtime permissions and the extras of the intent that launched the app.
//
// Contract: main thread only. A grant is remembered across starts. RequestUserPermission asks the
// player (the OS prompt) and returns at once, before the answer; nothing tells the caller the
// answer, which shows later in HasUserAuthorizedPermission. Asking for a permission already
// granted shows no prompt. LaunchExtras are the same for the whole run of the app.
#pragma once

#include <map>
#include <string>

class PermissionService {
public:
    virtual ~PermissionService() = default;
    virtual bool HasUserAuthorizedPermission(const std::string& permission) const = 0;
    // Shows the OS prompt; nothing is returned.
    virtual void RequestUserPermission(const std::string& permission) = 0;
    // The launch intent's extras; empty when the app was not started with any.
    virtual const std::map<std::string, std::string>& LaunchExtras() const = 0;
};
