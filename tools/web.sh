#!/usr/bin/env bash
# Builds the browser game into build-web/site/ (WebAssembly, through Debian's emscripten).
#   tools/web.sh                  build the site
#   tools/web.sh --serve [PORT]   build it, then serve it on 127.0.0.1 and print the address
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0
port=8080
case "${1:-}" in
  "") ;;
  --serve) serve=1; port="${2:-8080}" ;;
  *) echo "usage: tools/web.sh [--serve [PORT]]" >&2; exit 2 ;;
esac
tools/install-deps.sh web
# emscripten's JavaScript optimiser needs Debian's acorn module.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
# Warning-free as the native builds are: emscripten's clang warns about other things than GCC does.
# The preset holds the options; emcmake adds Debian's emscripten toolchain to them.
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp build-web/grainline.js build-web/grainline.wasm build-web/grainline.data "$site/"
cp backends/web/site/index.html backends/web/site/page.js backends/web/site/manifest.webmanifest \
   backends/web/site/icon.svg backends/web/site/icon-maskable.svg "$site/"
# The service worker's cache is named after this build, so a new build replaces what it kept.
stamp=$(cat "$site/grainline.wasm" "$site/grainline.js" "$site/page.js" | sha256sum | cut -c1-16)
sed "s/@BUILD@/$stamp/" backends/web/site/sw.js > "$site/sw.js"
echo "site built in $site ($(stat -c %s "$site/grainline.wasm") bytes of WebAssembly)"
if [ "$serve" -eq 1 ]; then
  exec node backends/web/serve.js "$site" "$port"
fi
