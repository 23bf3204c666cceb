#!/usr/bin/env bash
# Headless screenshots of the screens a player opens from play, each from a fresh data folder, for
# looking at after a change to what they draw: the settings screen with its three switches on and
# with all three off, the throw screen of a bought bomb, and the keyboard's focus ring on the menu
# and on the settings; then, on four shapes of screen (9:16,
# a 20:9 phone, a 3:4 tablet and a narrow window), the menu, play on a saved board, the review
# prompt over the menu, the milestone and colour-unlock screens that one clear opens together, a
# first game's tutorial, a rewarded break's Close pill, the stats card, settings and its restart
# question, and a full board's revive offer and game-over card; and the playback bar of "Watch best game"
# over a bot's game played back, and the same bar paused at 2x.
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

# Plays the script $work/$1.jsonl headless in the data folder $work/$1 (at $size, if set), which
# takes the screenshot $1.png.
take() {
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --headless --data-dir "$work/$1" --script "$work/$1.jsonl" \
    ${size:+--screen "$size"} || { echo "screens: $1 failed" >&2; exit 1; }
  echo "screens: $out/$1.png"
}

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
  [ -z "${save:-}" ] || cp "$save" "$work/$name/gamedata.json"
  take "$name"
}

# The menu as the game opens on it ($1 the name, $2 script lines first, $3 once it has run a while).
shoot_menu() {
  local name=$1
  { [ -z "$2" ] || echo "$2"; echo '{"frames": 40}'; echo "$3"; echo "{\"screenshot\": \"$out/$name.png\"}"; } >"$work/$name.jsonl"
  mkdir -p "$work/$name"
  take "$name"
}

# A saved game of $1 points with rows 0 to 29 (or to $3 - 1) in stripes of three colours that clear
# nothing, written to the file $2.
saved_game() {
  local cells="" r c
  for ((r = 0; r < ${3:-30}; r++)); do
    for ((c = 0; c < 85; c++)); do
      cells+="{\"row\":$r,\"col\":$c,\"state\":\"Occupied\",\"colorNum\":$(((c / 12 + r / 6) % 3))},"
    done
  done
  printf '{"score":%s,"playerLife":2,"fourthColorUnlocked":false,"fifthColorUnlocked":false,"sixthColorUnlocked":false,"seventhColorUnlocked":false,"nextScoreTargetG":25000,"cells":[%s]}' \
    "$1" "${cells%,}" >"$2"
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
# The keyboard's focus ring: on the menu's Play after one Tab, and on a settings switch opened by Escape.
shoot_menu menu-focus "" '{"key": "tab"}
{"frames": 2}'
shoot settings-focus "" '{"key": "escape"}
{"frames": 30}
{"key": "tab"}
{"key": "tab"}
{"frames": 2}'

saved_game 12000 "$work/save-12000.json"
saved_game 52000 "$work/save-52000.json"
saved_game 12000 "$work/save-full.json" 98
for size in 1080x1920 1080x2400 1536x2048 300x1000; do
  shoot_menu "menu-$size" "" ""
  shoot_menu "review-over-menu-$size" '{"pref": {"key": "LaunchNumber", "int": 6}}' ""
  save="$work/save-12000.json" shoot "play-$size" "" ""
  # 52,000 points at the start: the 25,000 milestone and the yellow unlock open in the same frame.
  save="$work/save-52000.json" shoot "milestones-together-$size" "" '{"frames": 30}'
  # A first game's tutorial (its numbered circles), and a rewarded break run out to its Close pill.
  shoot_menu "tutorial-$size" '{"press": "PlayButtonPressed"}' ""
  shoot "ad-close-$size" "" '{"press": "GemRewardButton"}
{"frames": 200}'
  # The cards with buttons a player opens from the menu and from play: the stats card, settings
  # and its restart question, and a board lost as it loads: its revive offer (the rewarded ad has
  # loaded on the menu) and its game-over card.
  shoot_menu "stats-$size" '{"press": "OpenStats"}' ""
  shoot "settings-$size" "" '{"press": "EnableSettingScreen"}
{"frames": 30}'
  shoot "restart-confirm-$size" "" '{"press": "EnableSettingScreen"}
{"frames": 20}
{"press": "RestartButton"}
{"frames": 20}'
  save="$work/save-full.json" shoot "revive-$size" '{"frames": 60}' '{"until": {"active": "ReviveNoThanksBtn"}, "max": 150}'
  save="$work/save-full.json" shoot "game-over-$size" '{"frames": 60}' '{"press": "ReviveNoThanksButton"}
{"frames": 150}'
done

# The window's own prompts, which wait for the player's taps there: the notification permission
# over the review prompt of a fourth start, then the store's review dialog that Rate opens.
# A replay's first line says so; this build's own recording of one frame gives the rest of it.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --headless --data-dir "$work/version" --frames 1 --record "$work/version.jsonl" \
  >/dev/null 2>&1 || { echo "screens: the recording of one frame failed" >&2; exit 1; }
{
  head -1 "$work/version.jsonl" | sed 's/}}$/,"prompts":"player"}}/'
  echo '{"pref": {"key": "LaunchNumber", "int": 6}}'
  echo '{"frames": 30}'
  echo "{\"screenshot\": \"$out/permission-prompt.png\"}"
  echo '{"press": "PermissionAllow"}'
  echo '{"frames": 30}'
  echo '{"press": "RateButton"}'
  echo '{"frames": 30}'
  echo "{\"screenshot\": \"$out/store-review.png\"}"
} >"$work/prompts.jsonl"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --headless --data-dir "$work/prompts" --script "$work/prompts.jsonl" ||
  { echo "screens: the prompts failed" >&2; exit 1; }
echo "screens: $out/permission-prompt.png"
echo "screens: $out/store-review.png"

# "Watch best game": a bot's game recorded as the window records its games, named the best, and
# watched a few seconds in, then paused at 2x.
mkdir -p "$work/watch/replays"
summary="$(ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --headless --data-dir "$work/watch-bot" --seed 8 --bot --games 1 \
  --record "$work/watch/replays/game-20260101-120000.jsonl" 2>/dev/null)" || { echo "screens: the bot's game failed" >&2; exit 1; }
score="$(grep -o '"scores":\[[0-9]*' <<<"$summary" | grep -o '[0-9]*$')"
echo "{\"file\": \"game-20260101-120000.jsonl\", \"score\": $score, \"start\": 1, \"end\": 99999999}" >"$work/watch/replays/best.json"
{
  echo '{"frames": 10}'
  echo '{"press": "WatchBestGame"}'
  echo '{"frames": 450}'
  echo "{\"screenshot\": \"$out/playback.png\"}"
  echo '{"press": "PlaybackFaster"}'
  echo '{"press": "TogglePlaybackPause"}'
  echo '{"frames": 5}'
  echo "{\"screenshot\": \"$out/playback-paused.png\"}"
} >"$work/watch.jsonl"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin" --headless --data-dir "$work/watch" --script "$work/watch.jsonl" ||
  { echo "screens: playback failed" >&2; exit 1; }
echo "screens: $out/playback.png"
echo "screens: $out/playback-paused.png"
