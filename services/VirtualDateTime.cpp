/*
 * Adds the start, the elapsed seconds and the shifts afresh each time Now() is called.
 */
#include "services/VirtualDateTime.h"

#include <utility>

VirtualDateTime::VirtualDateTime(LocalDateTime start, std::function<double()> elapsedRealSeconds)
    : start_(start), elapsed_(std::move(elapsedRealSeconds)) {}

LocalDateTime VirtualDateTime::Now() const {
    return {start_.seconds + (elapsed_ ? elapsed_() : 0.0) + offset_};
}
