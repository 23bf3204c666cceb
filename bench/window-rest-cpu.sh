#!/usr/bin/env bash
# What the desktop window costs at rest: the game opened on a fresh data folder under Xvfb on a
# 540 x 960 screen, left on its main menu, and the share of one core its process used over ten
# seconds, from /proc. Printed, never held to a number.
#
#   bench/window-rest-cpu.sh [BINARY]    (default: build/grainline)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build/grainline}")"
if [ -z "${GRAINLINE_REST_DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "window-rest-cpu: xvfb-run is missing" >&2; exit 1; }
  exec env GRAINLINE_REST_DISPLAY=1 xvfb-run -a -s "-screen 0 540x960x24" "$0" "$bin"
fi
data="$(mktemp -d)"
game=""
finish() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  rm -rf "$data"
}
trap finish EXIT
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --data-dir "$data" --seed 3 >"$data/game.log" 2>&1 &
game=$!
sleep 5  # the menu's entrance has played
ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep 10
t1=$(ticks); s1=$(date +%s.%N)
renderer=$(grep -o 'renderer [a-z0-9_]*' "$data/game.log" | head -n 1 || true)
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" -v r="$renderer" \
  'BEGIN { printf "window at rest on the menu (540x960, %s): %.1f %% of a core\n", r, 100 * (t1 - t0) / hz / (s1 - s0) }'
