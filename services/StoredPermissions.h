// Runtime permissions on a machine with no OS prompt: each grant is kept in the preference store
// under "Permission:" + name (1 granted), and the "prompt" answers as set (by default it grants).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Permissions.h"

class Logger;
class PreferenceStore;

class StoredPermissions final : public PermissionService {
public:
    // `prefs` and `log` must outlive this object.
    StoredPermissions(PreferenceStore& prefs, Logger& log);

    static std::string KeyFor(const std::string& permission) { return "Permission:" + permission; }

    // What the player answers to the next prompts.
    void SetPromptAnswer(bool grant) { grant_ = grant; }
    void SetLaunchExtras(std::map<std::string, std::string> extras) { extras_ = std::move(extras); }

    bool HasUserAuthorizedPermission(const std::string& permission) const override;
    // A permission already granted is not asked again, as on the device; a refusal changes nothing stored.
    void RequestUserPermission(const std::string& permission) override;
    const std::map<std::string, std::string>& LaunchExtras() const override { return extras_; }

    const std::vector<std::string>& Requests() const { return requests_; }

private:
    PreferenceStore& prefs_;
    Logger& log_;
    bool grant_ = true;
    std::map<std::string, std::string> extras_;
    std::vector<std::string> requests_;
};
