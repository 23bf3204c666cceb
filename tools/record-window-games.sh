#!/usr/bin/env bash
# Plays three games in the real window under Xvfb, driven by xdotool as a player's mouse, and keeps
# what the window recorded of each (its replays/ file) with the folder's end (the stored preferences
# and, where a game was left under way, the saved game) as the test fixtures in tests/replays/.
# The first starts on a board already half full in stripes that never clear, and is played to its
# game over; the second on a board of one colour with a slot down its middle, where drops clear and
# score, and the third on an empty board: both are left under way after some drops, so that their
# ends hold a board. The drops go to columns drawn from the game's own seed.
#
#   tools/record-window-games.sh [BINARY]    (default: build-test/grainline)
#
# Needs xvfb-run and xdotool. The replay test (tests/window_replays_test.cpp) plays each recording
# headless and compares its end with the window's.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build-test/grainline}")"
out="$root/tests/replays"

if [ -z "${GRAINLINE_RECORD_DISPLAY:-}" ]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "record-window-games: $tool is missing" >&2; exit 1; }
  done
  exec env GRAINLINE_RECORD_DISPLAY=1 xvfb-run -a -s "-screen 0 1080x1920x24" "$0" "$bin"
fi

fail() { echo "record-window-games: $*" >&2; exit 1; }
mkdir -p "$out"

play_game() {
  local n="$1" board="$2" rows="$3" seed="$4" leave_after="$5" spread="$6"
  local data log game wid
  data="$(mktemp -d)"
  log="$data/window.out"
  # A player who has seen the tutorial and answered the notification prompt.
  printf '%s\n' '{"pref": {"key": "TutorialSeen", "int": 1}}' '{"pref": {"key": "TutorialPassed", "int": 1}}' \
    '{"pref": {"key": "Permission:android.permission.POST_NOTIFICATIONS", "int": 1}}' >"$data/prefs.script"
  "$bin" --headless --data-dir "$data" --script "$data/prefs.script" >/dev/null
  rm -f "$data/prefs.script"
  # Rows 0..rows full: in stripes of three colours six columns wide, so that no colour spans the
  # board ("stripes"), or of one colour but for a slot down the middle column ("slot"), so that a
  # shape of that colour poured into the slot joins the walls, and clears.
  [ "$rows" -ge 0 ] && awk -v rows="$rows" -v board="$board" 'BEGIN {
    printf "{\"score\":0,\"playerLife\":1,\"fourthColorUnlocked\":false,\"fifthColorUnlocked\":false,"
    printf "\"sixthColorUnlocked\":false,\"seventhColorUnlocked\":false,\"nextScoreTargetG\":25000,\"cells\":["
    n = 0
    for (r = 0; r <= rows; r++)
      for (c = 0; c < 85; c++) {
        if (board == "slot" && c == 42 && r > 0) continue
        colour = board == "slot" ? (r == 0 && c == 42 ? 1 : 0) : int(c / 6) % 3
        printf "%s{\"row\":%d,\"col\":%d,\"state\":\"Occupied\",\"colorNum\":%d}", n++ ? "," : "", r, c, colour
      }
    printf "]}"
  }' >"$data/gamedata.json"

  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --data-dir "$data" --seed "$seed" >"$log" 2>&1 &
  game=$!
  wait_log() {
    local deadline=$((SECONDS + ${2:-20}))
    until grep -Eq -- "$1" "$log"; do
      kill -0 "$game" 2>/dev/null || fail "game $n ended while waiting for \"$1\""
      [ "$SECONDS" -lt "$deadline" ] || return 1
      sleep 0.1
    done
  }
  wid="$(timeout 20 xdotool search --sync --name '^Grainline$' | head -n 1)" || fail "no game window appeared"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  px() { awk -v x="$1" -v y="$2" -v X="$X" -v Y="$Y" -v W="$WIDTH" -v H="$HEIGHT" \
    'BEGIN { printf "%d %d", X + (540 + x) * W / 1080, Y + (960 - y) * H / 1920 }'; }
  tap() { xdotool mousemove $(px "$1" "$2") sleep 0.1 mousedown 1 sleep 0.1 mouseup 1; }
  drag() {
    local i
    xdotool mousemove $(px "$1" "$2") sleep 0.1 mousedown 1
    for i in $(seq 1 12); do
      xdotool mousemove $(px "$(($1 + ($3 - $1) * i / 12))" "$(($2 + ($4 - $2) * i / 12))") sleep 0.03
    done
    xdotool sleep 0.15 mouseup 1
  }
  wait_log 'Recording this start' || fail "game $n: the window records nothing"
  sleep 1
  tap 0 -220  # Play
  sleep 1
  sleep 1
  RANDOM="$seed"
  local drop holder column offers=0
  for drop in $(seq 1 150); do
    if [ "$leave_after" -gt 0 ] && [ "$drop" -gt "$leave_after" ]; then break; fi
    holder=$(((drop % 3 - 1) * 320))
    column=$((RANDOM % (2 * spread + 1) - spread))
    drag "$holder" -630 "$column" 500
    sleep 1.2
    if [ "$(grep -c '^RT PlayerLife = ' "$log" || true)" -gt "$offers" ]; then
      offers=$((offers + 1))
      sleep 0.5
      tap 0 -350  # No thanks
    fi
    if grep -q 'GAME-OVER' "$log"; then break; fi
  done
  if [ "$leave_after" -gt 0 ]; then sleep 2; else wait_log 'GAME-OVER' 20 || fail "game $n never ended"; sleep 2; fi
  kill -TERM "$game"
  wait "$game" || true
  cp "$data"/replays/game-*.jsonl "$out/window-$n.jsonl"
  "$bin" prefs --data-dir "$data" >"$out/window-$n.prefs.json"
  rm -f "$out/window-$n.gamedata.json"
  [ -f "$data/gamedata.json" ] && cp "$data/gamedata.json" "$out/window-$n.gamedata.json"
  echo "record-window-games: game $n: $(wc -c <"$out/window-$n.jsonl") bytes, $(grep -o '"score":[0-9]*' "$data/analytics.jsonl" | tail -1)"
  rm -rf "$data"
}

play_game 1 stripes 45 101 0 150
play_game 2 slot 40 202 20 40
play_game 3 none -1 303 12 400
