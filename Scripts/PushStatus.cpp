/*
 * Maps a push dependency status to fixed text through a single switch; the strings are literals,
 * so callers can keep the pointer and must not free it.
 */
#include "Scripts/PushStatus.h"

const char* DependencyStatusName(DependencyStatus status) {
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a newly added status.
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";  // a value cast from outside the enum
}
