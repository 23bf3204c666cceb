// Push messaging on a machine with no push service: the dependency check finishes at the next
// Update with the status set, the registration token is made once and kept in the data folder's
// "push_token" file, and messages are delivered by hand (a script) or from JSON files dropped into
// the data folder's "push" folder (watched in the window, once a second).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrameEvents.h"
#include "platform/Push.h"

class Logger;

class LocalPushService final : public PushService, public FrameEventSource {
public:
    // `log` must outlive this object. `dataDir` holds the token file and the "push" folder; with
    // none the token lives in memory only.
    explicit LocalPushService(Logger& log, std::string dataDir = {}, DependencyStatus status = DependencyStatus::Available);

    // The result of the checks started from now on.
    void SetDependencyStatus(DependencyStatus status) { status_ = status; }
    // Done at the next Update, with the status set when it was started.
    std::shared_ptr<const DependencyCheck> CheckAndFixDependencies() override;
    // Watch the data folder's "push" folder (the window does; a script delivers by hand).
    void SetWatchFolder(bool watch) { watchFolder_ = watch; }
    // Called once a frame with the real-time clock: finishes checks, hands the token to listeners
    // that subscribed since the last call, and reads the "push" folder when watched.
    void Update(double realTime);
    void SetRealClock(std::function<double()> clock) { realClock_ = std::move(clock); }
    void PumpEvents() override { Update(realClock_ ? realClock_() : 0.0); }
    // The registration token, made on first use.
    const std::string& Token();

    void Deliver(const PushMessage& message);
    void DeliverToken(const std::string& token);
    // Delivers every *.json file in `dir`, in name order, each {"from":..., "title":..., "body":...}
    // (title and body optional; with neither there is no notification part). A delivered file is
    // renamed to NAME.json.done, one that cannot be read to NAME.json.bad, so each is seen once.
    // Returns the number delivered; a missing folder delivers nothing.
    int DeliverFromFolder(const std::string& dir);

private:
    class Check;

    Logger& log_;
    std::string dataDir_;
    DependencyStatus status_;
    bool watchFolder_ = false;
    double lastFolderRead_ = -1.0;
    int tokenListenersSeen_ = 0;  // TokenReceived's id of the last listener handed the token
    std::string token_;
    std::vector<std::shared_ptr<Check>> checks_;
    std::function<double()> realClock_;
};
