// The OS's runtime permissions and the extras of the intent that launched the app.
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
