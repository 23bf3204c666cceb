// Passes over thousands of scattered objects (a cleared region's grains) wait on memory more than
// they compute: asking for the objects a few places ahead hides most of that wait.
#pragma once

#include <cstddef>

namespace prefetch {

// How far ahead a pass asks: the object itself, and (once it has arrived) what it points to.
constexpr std::size_t kFar = 8;
constexpr std::size_t kNear = 4;

// Starts fetching the first two cache lines at `p` (a scene object, an animation or another
// component fits in two). A hint only: a null or stale pointer is harmless.
inline void Lines(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 64);
#else
    (void)p;
#endif
}

}  // namespace prefetch
