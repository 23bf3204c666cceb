// Runtime permissions on a machine with no OS prompt: each grant is kept in the preference store
// under "Permission:" + name (1 granted). Headless, a request is answered at once as set (by default
// it grants); in the window (interactive) it waits for the player's answer in a small prompt.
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

    // What the player answers to the next prompts: for every permission, or for one by name.
    void SetPromptAnswer(bool grant) { grant_ = grant; }
    void SetAnswer(const std::string& permission, bool grant) { answers_[permission] = grant; }
    // Interactive: requests wait for AnswerPrompt instead of being answered at once.
    void SetInteractive(bool interactive) { interactive_ = interactive; }
    // The device has a prompt of its own (the browser's), which its side asks at a moment of its
    // choosing and answers with AnswerPrompt: no placeholder prompt is shown for the waiting request.
    void SetDevicePrompt(bool device) { devicePrompt_ = device; }
    bool DevicePrompt() const { return devicePrompt_; }
    // The permission whose prompt is waiting for an answer, or "" when none is.
    const std::string& PendingPrompt() const { return pending_; }
    void AnswerPrompt(bool grant);
    void SetLaunchExtras(std::map<std::string, std::string> extras) { extras_ = std::move(extras); }

    bool HasUserAuthorizedPermission(const std::string& permission) const override;
    // A permission already granted is not asked again, as on the device; a refusal changes nothing stored.
    void RequestUserPermission(const std::string& permission) override;
    const std::map<std::string, std::string>& LaunchExtras() const override { return extras_; }

    const std::vector<std::string>& Requests() const { return requests_; }

private:
    PreferenceStore& prefs_;
    Logger& log_;
    void Answer(const std::string& permission, bool grant);

    bool grant_ = true;
    bool interactive_ = false;
    bool devicePrompt_ = false;
    std::string pending_;
    std::map<std::string, bool> answers_;
    std::map<std::string, std::string> extras_;
    std::vector<std::string> requests_;
};
