// Push messaging on a machine with no push service: the dependency check answers at once, and
// tokens and messages are delivered by hand or from JSON files dropped into a folder.
#pragma once

#include <memory>
#include <string>

#include "platform/Push.h"

class Logger;

class LocalPushService final : public PushService {
public:
    // `log` must outlive this object.
    explicit LocalPushService(Logger& log, DependencyStatus status = DependencyStatus::Available);

    void SetDependencyStatus(DependencyStatus status) { status_ = status; }
    // Done at once, with the status set.
    std::shared_ptr<const DependencyCheck> CheckAndFixDependencies() override;

    void Deliver(const PushMessage& message);
    void DeliverToken(const std::string& token);
    // Delivers every *.json file in `dir`, in name order, each {"from":..., "title":..., "body":...}
    // (title and body optional; with neither there is no notification part). A delivered file is
    // renamed to NAME.json.done, one that cannot be read to NAME.json.bad, so each is seen once.
    // Returns the number delivered; a missing folder delivers nothing.
    int DeliverFromFolder(const std::string& dir);

private:
    Logger& log_;
    DependencyStatus status_;
};
