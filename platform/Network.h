// Network reachability: whether the device reports any connection.
#pragma once

class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;
    virtual bool IsReachable() const = 0;
};
