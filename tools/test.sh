#!/usr/bin/env bash
# Installs what is missing, builds the tests under AddressSanitizer and UBSan (leaks included), and
# runs them all; then builds the browser game and runs its tests against the headless build; then
# builds the whole tree again with clang under the sanitizers and runs each fuzz target for a
# bounded time (GRAINLINE_FUZZ_SECONDS, 45 s each by default).
set -euo pipefail
cd "$(dirname "$0")/.."
# Leak detection is on everywhere; the only leaks allowed are the system libraries' in tests/lsan.supp.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1
tools/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAINLINE_SANITIZE=ON -DGRAINLINE_WERROR=ON
cmake --build build-test -j"$(nproc)"
(
  cd build-test
  ctest --output-on-failure -j"$(nproc)"
)
tools/web.sh
GRAINLINE_WEB_BUILD=build-web GRAINLINE_BINARY=build-test/grainline \
  NODE_PATH=build-web/npm/node_modules node --test tests/web/
# The second compiler: the whole tree (game, tests, benchmarks) must build warning-free with clang
# too; that build carries the fuzz targets.
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAINLINE_SANITIZE=ON \
  -DGRAINLINE_WERROR=ON -DGRAINLINE_FUZZ=ON
cmake --build build-clang -j"$(nproc)"
tools/fuzz.sh build-clang "${GRAINLINE_FUZZ_SECONDS:-45}"
