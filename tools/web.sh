#!/usr/bin/env bash
# Builds the browser game into build-web/site/ (WebAssembly, through Debian's emscripten).
#   tools/web.sh           build the site
#   tools/web.sh --serve   build it, then serve it on 127.0.0.1 and print the address
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# emscripten's JavaScript optimiser needs Debian's acorn module.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DGRAINLINE_TESTS=OFF -DGRAINLINE_BENCH=OFF >/dev/null
cmake --build build-web -j"$jobs" --target grainline_web
site=build-web/site
mkdir -p "$site"
cp build-web/grainline.js build-web/grainline.wasm build-web/grainline.data "$site/"
echo "site built in $site"
