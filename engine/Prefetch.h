// Passes over thousands of scattered objects (a cleared region's grains) wait on memory more than
// they compute: asking for the objects a few places ahead hides most of that wait.
#pragma once

#include <cstddef>

namespace prefetch {

// How far ahead a pass asks: the object itself, and (once it has arrived) what it points to.
constexpr std::size_t kFar = 8;
constexpr std::size_t kNear = 4;

// Starts fetching the cache line at `p` (what a pass reads of a scene object: its flags, parent
// and place), or the first two (an animation, which an advance reads throughout). A hint only: a
// null or stale pointer is harmless.
inline void Line(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
inline void Lines(const void* p) {
    Line(p);
    Line(static_cast<const char*>(p) + 64);
}

}  // namespace prefetch
