#!/usr/bin/env bash
# Plays the revive path in the real window under Xvfb and keeps a screenshot of every step: a fresh
# data folder holding only a saved game whose board is filled nearly to the top (score 12,000), the
# notification prompt answered, Play, the tutorial's Continue, one shape dropped to end the game, the
# revive offer taken, the placeholder ad counted down to its Close button and closed, and the board
# emptied with the score kept. Then it checks the saved game that the revive wrote.
#
#   tools/window-check.sh [BINARY] [OUT_DIR]    (defaults: build-test/grainline, build-test/window-check)
#
# Needs xvfb-run, xdotool and ImageMagick's import (tools/install-deps.sh installs them). Exits 1 with
# the step that failed; the game's own log is kept beside the screenshots as game.log.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build-test/grainline}")"
out="${2:-$root/build-test/window-check}"

if [ -z "${GRAINLINE_WINDOW_CHECK_DISPLAY:-}" ]; then
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "window-check: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
  done
  [ -x "$bin" ] || { echo "window-check: no game at $bin (build it first)" >&2; exit 1; }
  mkdir -p "$out"
  out="$(realpath "$out")"
  # A phone's portrait screen; -a picks a display no one else uses.
  exec env GRAINLINE_WINDOW_CHECK_DISPLAY=1 xvfb-run -a -s "-screen 0 1080x1920x24" "$0" "$bin" "$out"
fi

data="$(mktemp -d)"
log="$out/game.log"
game=""
finish() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  rm -rf "$data"
}
trap finish EXIT
fail() { echo "window-check: $*" >&2; echo "window-check: the game's log is $log" >&2; exit 1; }

# Rows 0..80 of the 103 full, in stripes of three colours six columns wide, so no colour spans the
# board from wall to wall; any shape dropped on it leaves sand in the top rows.
awk 'BEGIN {
  printf "{\"score\":12000,\"playerLife\":2,\"fourthColorUnlocked\":false,\"fifthColorUnlocked\":false,"
  printf "\"sixthColorUnlocked\":false,\"seventhColorUnlocked\":false,\"nextScoreTargetG\":25000,\"cells\":["
  for (r = 0; r <= 80; r++)
    for (c = 0; c < 85; c++)
      printf "%s{\"row\":%d,\"col\":%d,\"state\":\"Occupied\",\"colorNum\":%d}", (r || c) ? "," : "", r, c, int(c / 6) % 3
  printf "]}"
}' >"$data/gamedata.json"
rm -f "$out"/*.png

ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --data-dir "$data" --seed 3 >"$log" 2>&1 &
game=$!

# Waits up to $2 seconds (default 20) for a line of the game's log matching the regex $1.
wait_log() {
  local deadline=$((SECONDS + ${2:-20}))
  until grep -Eq -- "$1" "$log"; do
    kill -0 "$game" 2>/dev/null || fail "the game ended while waiting for \"$1\""
    [ "$SECONDS" -lt "$deadline" ] || fail "no \"$1\" in the game's log"
    sleep 0.1
  done
}

wid="$(timeout 20 xdotool search --sync --name '^Grainline$' | head -n 1)" || fail "no game window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
# The screen's layout is 1080 x 1920 units with y up from its centre; the window shows all of it.
px() { awk -v x="$1" -v y="$2" -v X="$X" -v Y="$Y" -v W="$WIDTH" -v H="$HEIGHT" \
  'BEGIN { printf "%d %d", X + (540 + x) * W / 1080, Y + (960 - y) * H / 1920 }'; }
tap() {
  # shellcheck disable=SC2046
  xdotool mousemove $(px "$1" "$2") sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
}
drag() {
  local i
  # shellcheck disable=SC2046
  xdotool mousemove $(px "$1" "$2") sleep 0.1 mousedown 1
  for i in $(seq 1 20); do
    # shellcheck disable=SC2046
    xdotool mousemove $(px "$(($1 + ($3 - $1) * i / 20))" "$(($2 + ($4 - $2) * i / 20))") sleep 0.03
  done
  xdotool sleep 0.2 mouseup 1
}
shot() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
  echo "window-check: $out/$1.png"
}

wait_log 'POST_NOTIFICATIONS \(asking the player\)'
sleep 0.5
shot 01-notification-prompt
tap 200 -110  # Allow
wait_log 'POST_NOTIFICATIONS \(granted\)'
sleep 0.5
shot 02-menu
tap 0 -220  # Play
# A first game opens on the tutorial, whose Continue shows after 6 seconds.
sleep 6.5
shot 03-tutorial
tap 0 -520  # Continue
wait_log '^Data loaded from '
sleep 1
shot 04-saved-board

drag 0 -644 0 560  # the middle holder's shape onto the top of the board
wait_log '^RT PlayerLife = ' 30
sleep 0.6
shot 05-revive-offer
tap 0 -150  # Watch an ad to revive, well inside the 5 seconds of the offer
wait_log '^Ad service: show rewarded'
sleep 1
shot 06-ad-countdown
sleep 5  # the placeholder's countdown
shot 07-ad-close-button
tap 370 820  # Close
wait_log '^Give reward to player'
wait_log '^Data saved to '
sleep 1.5  # the grains' vanishing
shot 08-revived

# The offer's 5 seconds go on under the ad, so the game-over screen comes up behind it; the reward
# takes it away again, and the revive saves the emptied board over the deleted game.
saved="$(cat "$data/gamedata.json")"
case "$saved" in *'"score":12000,'*) ;; *) fail "the saved game after the revive lost the score" ;; esac
case "$saved" in *Occupied*) fail "the saved game after the revive still holds sand" ;; esac
echo "window-check: revived with the score kept; screenshots in $out"
