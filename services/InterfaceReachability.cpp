/*
 * Judges reachability by the machine's own network interfaces, sending nothing, and reuses each
 * answer for a second.
 */
#include "services/InterfaceReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

// One running IPv4 or IPv6 interface other than loopback is enough; a failed listing counts as
// none.
bool AnyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = entry->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace

bool InterfaceReachability::IsReachable() const {
    const auto now = std::chrono::steady_clock::now();
    // An empty `checkedAt_` forces the first check.
    if (!checkedAt_ || now - *checkedAt_ >= std::chrono::seconds(1)) {
        reachable_ = AnyInterfaceUp();
        checkedAt_ = now;
    }
    return reachable_;
}
