#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGRAINLINE_TESTS=OFF -DGRAINLINE_BENCH=OFF
cmake --build build -j"$(nproc)" --target grainline
exec build/grainline "$@"
