// Reachability set by hand, for the headless mode and tests (which start reachable).
#pragma once

#include "platform/Network.h"

class FixedReachability final : public NetworkReachability {
public:
    explicit FixedReachability(bool reachable = true);

    bool IsReachable() const override;
    void SetReachable(bool reachable);

private:
    bool reachable_;
};
