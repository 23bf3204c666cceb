// Reachability from the machine's network interfaces: reachable when any interface other than
// loopback is up, running and has an address. It says nothing about whether a server answers.
#pragma once

#include <chrono>
#include <optional>

#include "platform/Network.h"

class InterfaceReachability final : public NetworkReachability {
public:
    bool IsReachable() const override;

private:
    // The game may ask every frame; the interface list is read at most once a second.
    mutable std::optional<std::chrono::steady_clock::time_point> checkedAt_;
    mutable bool reachable_ = false;
};
