#!/usr/bin/env bash
# Installs what is missing and runs every test, through the CMake presets (CMakePresets.json):
#   1. the sanitizer build (AddressSanitizer and UBSan, leaks included) and its ctest: the unit tests,
#      the soak, the desktop files' validators, and the browser game's tests (ctest builds the site
#      with tools/web.sh first), which run in node and headless chromium against the headless build;
#   2. the whole tree again with clang 14 under the sanitizers, and its bounded fuzz runs
#      (GRAINLINE_FUZZ_SECONDS each, 45 by default);
#   3. the release build's Debian package, unpacked into a clean folder and run from there
#      (tools/package.sh).
# One kind of test alone: `ctest --preset sanitize -L unit` (or soak, web), `ctest --preset fuzz`.
set -euo pipefail
cd "$(dirname "$0")/.."
# Leak detection is on everywhere; the only leaks allowed are the system libraries' in tests/lsan.supp.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1
jobs=$(nproc)
tools/install-deps.sh test
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"
# The second compiler: the whole tree (game, tests, benchmarks) must build warning-free with clang
# too; that build carries the fuzz targets.
cmake --preset clang-fuzz >/dev/null
cmake --build --preset clang-fuzz -j"$jobs"
ctest --preset fuzz -j3
tools/package.sh
