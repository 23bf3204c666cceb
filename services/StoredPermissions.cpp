/*
 * Decides permission requests and keeps the grants in the preference store. A request already
 * granted there ends at once; otherwise it waits in pending_ for AnswerPrompt when interactive, or
 * takes a preset answer. Both routes end in Answer, which alone writes a grant.
 */
#include "services/StoredPermissions.h"

#include <utility>

#include "platform/Scene.h"
#include "platform/Preferences.h"

StoredPermissions::StoredPermissions(PreferenceStore& prefs, Logger& log) : prefs_(prefs), log_(log) {}

bool StoredPermissions::HasUserAuthorizedPermission(const std::string& permission) const {
    return prefs_.GetInt(KeyFor(permission), 0) == 1;
}

void StoredPermissions::RequestUserPermission(const std::string& permission) {
    // Recorded before any check, so granted and dropped requests are listed too.
    requests_.push_back(permission);
    if (HasUserAuthorizedPermission(permission)) {
        log_.Info("Permission requested: " + permission + " (already granted)");
        return;
    }
    if (interactive_) {
        // One prompt at a time, as the OS does; a second request while one is up is dropped.
        if (!pending_.empty()) {
            log_.Info("Permission requested: " + permission + " (a prompt is already up)");
            return;
        }
        log_.Info("Permission requested: " + permission + " (asking the player)");
        pending_ = permission;
        return;
    }
    // An answer set for this permission by name wins over grant_.
    const auto answer = answers_.find(permission);
    Answer(permission, answer != answers_.end() ? answer->second : grant_);
}

void StoredPermissions::AnswerPrompt(bool grant) {
    if (pending_.empty()) return;
    // Empties pending_ first, so the slot is free again when Answer runs.
    Answer(std::exchange(pending_, {}), grant);
}

void StoredPermissions::Answer(const std::string& permission, bool grant) {
    log_.Info("Permission requested: " + permission + (grant ? " (granted)" : " (refused)"));
    if (grant) prefs_.SetInt(KeyFor(permission), 1);
}
