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
cp backends/web/site/index.html backends/web/site/page.js backends/web/site/painter.js backends/web/site/manifest.webmanifest \
   backends/web/site/icon.svg backends/web/site/icon-maskable.svg backends/web/site/screenshot-*.png "$site/"
# The PNG icons a phone's home screen and the install prompt ask for, drawn from the SVGs.
for size in 180 192 512; do
  rsvg-convert -w "$size" -h "$size" backends/web/site/icon.svg -o "$site/icon-$size.png"
done
rsvg-convert -w 512 -h 512 backends/web/site/icon-maskable.svg -o "$site/icon-maskable-512.png"
# The service worker, its cache named from every file it keeps (so any change reaches an installed
# copy), and a brotli and a gzip copy of each file for the server to send.
node backends/web/site.js "$site" >/dev/null
echo "site built in $site ($(stat -c %s "$site/grainline.wasm") bytes of WebAssembly)"
if [ "$serve" -eq 1 ]; then
  exec node backends/web/serve.js "$site" "$port"
fi
