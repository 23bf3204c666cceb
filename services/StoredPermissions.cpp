#include "services/StoredPermissions.h"

#include "platform/Scene.h"
#include "platform/Preferences.h"

StoredPermissions::StoredPermissions(PreferenceStore& prefs, Logger& log) : prefs_(prefs), log_(log) {}

bool StoredPermissions::HasUserAuthorizedPermission(const std::string& permission) const {
    return prefs_.GetInt(KeyFor(permission), 0) == 1;
}

void StoredPermissions::RequestUserPermission(const std::string& permission) {
    requests_.push_back(permission);
    if (HasUserAuthorizedPermission(permission)) {
        log_.Info("Permission requested: " + permission + " (already granted)");
        return;
    }
    log_.Info("Permission requested: " + permission + (grant_ ? " (granted)" : " (refused)"));
    if (grant_) prefs_.SetInt(KeyFor(permission), 1);
}
