#!/usr/bin/env bash
# Installs what playing needs (and only that), builds the game and starts it in a window.
#   tools/play.sh [GAME OPTIONS]    for instance --seed 7, or --data-dir DIR
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh play
cmake --preset release >/dev/null
cmake --build --preset play -j"$(nproc)"
exec build/grainline "$@"
