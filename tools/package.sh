#!/usr/bin/env bash
# Builds the release game and its Debian package, build/grainline_VERSION_amd64.deb, and checks the
# package as a player's machine would have it: unpacked into a clean folder (dpkg-deb -x), its
# launcher and metainfo validated, and the installed game run headless from there with the source
# tree hidden, so that anything it still looked for in the source tree would be missing.
#   tools/package.sh            build, package and check
#   tools/package.sh --check    check the package already built
# Install it with: sudo apt install ./build/grainline_VERSION_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
if [ "${1:-}" != "--check" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)"
  cpack --preset release >/dev/null
fi
deb=$(ls -t build/grainline_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "package: no build/grainline_*_amd64.deb (run tools/package.sh)" >&2; exit 1; }
id=io.github.grainline.grainline

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }
root=$work/root
dpkg-deb -x "$deb" "$root"
echo "package: $deb unpacked into a clean folder"

for f in usr/bin/grainline usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/$id.png usr/share/icons/hicolor/512x512/apps/$id.png \
         usr/share/grainline/sounds/button_click.ogg usr/share/grainline/sounds/praise_09_well_done.ogg; do
  [ -s "$root/$f" ] || fail "the package has no /$f"
done
for sound in assets/sounds/*.ogg; do
  cmp -s "$sound" "$root/usr/share/grainline/sounds/${sound##*/}" || fail "the package does not carry $sound as it is"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 libfontconfig1 fonts-noto-cjk; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib (Depends: $depends)"
done
echo "package: Depends: $depends"
if strings "$root/usr/bin/grainline" | grep -F "$src" >/dev/null; then
  fail "the installed game names the source tree: $(strings "$root/usr/bin/grainline" | grep -F "$src" | head -n 3)"
fi
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" | grep -v '^$'

# A short game: Play, a shape dropped, the state dumped. Every sound is loaded as the scene is built.
cat >"$work/play.jsonl" <<'SCRIPT'
{"pref": {"key": "TutorialPassed", "int": 1}}
{"pref": {"key": "TutorialSeen", "int": 1}}
{"press": "PlayButtonPressed"}
{"frames": 30}
{"drag": {"holder": 1, "world": [2.1, 3.0]}}
{"until": "idle", "max": 900}
SCRIPT
# Runs the unpacked game headless on a fresh data folder $1, the source tree hidden when it can be.
run_installed() {
  local data=$1
  rm -rf "$data"
  local game=("$root/usr/bin/grainline" --headless --data-dir "$data" --seed 4 --script "$work/play.jsonl" --dump "$data.json")
  if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    # A private mount namespace: an empty folder laid over the source tree for this run alone.
    unshare --mount --propagation private sh -c 'mount -t tmpfs -o ro,size=1m tmpfs "$0" && exec "$@"' "$src" "${game[@]}"
  else
    echo "package: cannot hide the source tree here (needs root and mount namespaces); running with it in place"
    "${game[@]}"
  fi
}
run_installed "$work/data"
grep -q '"score"' "$work/data.json" || fail "the installed game's run left no dump"
if grep -q 'Sound not loaded' "$work/data/log.txt"; then fail "the installed game missed its sounds: $(grep -m 3 'Sound not loaded' "$work/data/log.txt")"; fi
grep -q '^Data saved to ' "$work/data/log.txt" || fail "the installed game did not save its game"
echo "package: the installed game ran headless from $root and found its sounds in /usr/share/grainline"

# And the check can fail: without the installed sounds the same run reports them missing.
rm -rf "$root/usr/share/grainline/sounds"
run_installed "$work/data-nosounds" 2>"$work/nosounds.err"
grep -q 'Sound not loaded' "$work/data-nosounds/log.txt" || fail "a game without its sounds did not say so; the check above proves nothing"
echo "package: passed"
