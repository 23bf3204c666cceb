// The push service's dependency status by name, as the service spells it: the game logs it, and
// scripts set a status by it.
#pragma once

#include "platform/Push.h"

// "Available", "UnavailableMissing", ...
const char* DependencyStatusName(DependencyStatus status);
