#!/usr/bin/env bash
# Installs what Grainline needs on Debian 12 (bookworm), as root or with sudo, for one or more uses:
#   tools/install-deps.sh play   build and run the game: compiler, CMake, the SDL2 family,
#                                fontconfig and fonts, SQLite, the JSON libraries, fmt, stb_vorbis
#   tools/install-deps.sh web    build and serve the browser game: CMake, emscripten, node, the
#                                header-only libraries
#   tools/install-deps.sh test   everything tools/test.sh uses: play and web, the test and benchmark
#                                libraries, clang 14, Xvfb and xdotool, ImageMagick, chromium, the
#                                desktop files' validators, and the browser tests' npm packages
# Without an argument it installs for `test`. Only what is missing is installed.
set -euo pipefail
play=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  libfontconfig-dev fonts-dejavu-core fonts-noto-cjk
  libsqlite3-dev nlohmann-json3-dev libsimdjson-dev libfmt-dev libstb-dev
)
web=(cmake nlohmann-json3-dev libfmt-dev libstb-dev emscripten node-acorn librsvg2-bin)
test=(
  "${play[@]}" "${web[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth xdotool x11-apps imagemagick
  chromium appstream desktop-file-utils
)
uses=("$@")
[ ${#uses[@]} -gt 0 ] || uses=(test)
packages=()
node=0
npm_packages=0
for use in "${uses[@]}"; do
  case "$use" in
    play) packages+=("${play[@]}") ;;
    web) packages+=("${web[@]}"); node=1 ;;
    test) packages+=("${test[@]}"); node=1; npm_packages=1 ;;
    *) echo "usage: tools/install-deps.sh [play|web|test]..." >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$node" -eq 1 ]; then
  # Node and npm may come from elsewhere than Debian; Debian's are taken only when there are none.
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  if [ "$npm_packages" -eq 1 ]; then command -v npm >/dev/null 2>&1 || missing+=(npm); fi
fi
if [ ${#missing[@]} -gt 0 ]; then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' npm packages (puppeteer-core, which drives the chromium above and downloads no
# browser), exactly as the committed lock file has them, into the web build's folder.
if [ "$npm_packages" -eq 1 ]; then
  root="$(cd "$(dirname "$0")/.." && pwd)"
  npm_dir="$root/build-web/npm"
  if ! cmp -s "$root/tests/web/package-lock.json" "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
    mkdir -p "$npm_dir"
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$npm_dir/"
    (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
fi
