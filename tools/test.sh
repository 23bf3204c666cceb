#!/usr/bin/env bash
# Installs what is missing, builds the tests under AddressSanitizer and UBSan, and runs them all;
# then builds the browser game and runs its tests against the headless build.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAINLINE_SANITIZE=ON -DGRAINLINE_WERROR=ON
cmake --build build-test -j"$(nproc)"
(
  cd build-test
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)"
)
tools/web.sh
ASAN_OPTIONS=detect_leaks=0 GRAINLINE_WEB_BUILD=build-web GRAINLINE_BINARY=build-test/grainline \
  NODE_PATH=build-web/npm/node_modules node --test tests/web/
