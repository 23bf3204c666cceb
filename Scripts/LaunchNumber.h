// The launch counter, "LaunchNumber", shared by the analytics start and the review prompt: each
// reads it and advances it once per start of the app. A reload of the scene (a restart, Home) is the
// same start: each finds what it read then in the scene's launch values and counts nothing.
#pragma once

#include <limits>

// The count after one more start: it stops at the largest int instead of wrapping round.
constexpr int NextLaunchNumber(int n) { return n < std::numeric_limits<int>::max() ? n + 1 : n; }
