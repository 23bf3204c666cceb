#!/usr/bin/env bash
# Headless screenshots of the screens a player opens from play, each from a fresh data folder, for
# looking at after a change to what they draw: the settings screen with its three switches on and
# with all three off, and the throw screen of a bought bomb.
#
#   tools/screens.sh [BINARY] [OUT_DIR]    (defaults: build-test/grainline, build-test/screens)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$root/build-test/grainline}")"
out="${2:-$root/build-test/screens}"
[ -x "$bin" ] || { echo "screens: no game at $bin (build it first)" >&2; exit 1; }
mkdir -p "$out"
out="$(realpath "$out")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Into play with the tutorial behind us: $2 (script lines) before the scene starts, $3 once play
# shows, then the screenshot $1.png.
shoot() {
  local name=$1
  {
    echo '{"pref": {"key": "TutorialSeen", "int": 1}}'
    echo '{"pref": {"key": "TutorialPassed", "int": 1}}'
    [ -z "$2" ] || echo "$2"
    echo '{"press": "PlayButtonPressed"}'
    echo '{"frames": 40}'
    echo "$3"
    echo "{\"screenshot\": \"$out/$name.png\"}"
  } >"$work/$name.jsonl"
  mkdir -p "$work/$name"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --headless --data-dir "$work/$name" --script "$work/$name.jsonl" \
    || { echo "screens: $name failed" >&2; exit 1; }
  echo "screens: $out/$name.png"
}

shoot settings '{"pref": {"key": "ColorBlindToggle", "int": 1}}' '{"press": "EnableSettingScreen"}
{"frames": 30}'
shoot settings-switched-off "" '{"press": "EnableSettingScreen"}
{"frames": 10}
{"press": "ToggleSound"}
{"press": "ToggleVibration"}
{"frames": 20}'
shoot throw-screen '{"pref": {"key": "Gems", "int": 95}}' '{"press": "BuyBomb"}
{"frames": 45}'
