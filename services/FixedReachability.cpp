/*
 * Answers with the flag last set and looks at no network.
 */
#include "services/FixedReachability.h"

FixedReachability::FixedReachability(bool reachable) : reachable_(reachable) {}

bool FixedReachability::IsReachable() const { return reachable_; }

void FixedReachability::SetReachable(bool reachable) { reachable_ = reachable; }
