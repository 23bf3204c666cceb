#!/usr/bin/env bash
# Makes the game's sounds into assets/sounds/: effects with sox, praise voices with espeak-ng.
# The WAVs are committed, so playing the game needs neither tool; run this only to change them.
# Needs: sox, espeak-ng (apt-get install sox espeak-ng).
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets/sounds
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate=22050
fmt=(-r "$rate" -c 1 -b 16)

# One tone: name seconds frequency [extra sox effects...]
tone() {
  local file=$1 secs=$2 freq=$3
  shift 3
  sox -n "${fmt[@]}" "$file" synth "$secs" sine "$freq" "$@"
}

# The landing of a shape: a soft low thump with a little grit.
sox -n "${fmt[@]}" "$tmp/thud_body.wav" synth 0.22 sine 95-45 fade q 0.005 0.22 0.17
sox -n "${fmt[@]}" "$tmp/thud_grit.wav" synth 0.22 brownnoise lowpass 900 fade q 0.002 0.22 0.2 gain -9
sox -m "$tmp/thud_body.wav" "$tmp/thud_grit.wav" "$out/sand_thud.wav" norm -3

# A band of sand cleared: filtered noise that swells and fades (its pitch rises with the combo).
sox -n "${fmt[@]}" "$out/swoosh.wav" synth 0.5 pinknoise band -n 1400 900 fade q 0.18 0.5 0.3 tremolo 12 20 norm -4

# Game over: a slow falling line of three notes.
tone "$tmp/go1.wav" 0.28 392 fade q 0.01 0.28 0.12
tone "$tmp/go2.wav" 0.28 330 fade q 0.01 0.28 0.12
tone "$tmp/go3.wav" 0.7 262-196 fade q 0.01 0.7 0.5
sox "$tmp/go1.wav" "$tmp/go2.wav" "$tmp/go3.wav" "$out/game_over.wav" overdrive 4 lowpass 2500 norm -4

# One tick of a counting number; played three times faster, so it is written low.
sox -n "${fmt[@]}" "$out/metallic_ting.wav" synth 0.18 sine 880 sine 1320 fade q 0.001 0.18 0.16 norm -6

# A pop: a quick falling blip (also the holders' refill sound).
tone "$out/pop.wav" 0.07 900-300 fade q 0.002 0.07 0.05 norm -5
tone "$out/holder_pop.wav" 0.09 520-1040 fade q 0.002 0.09 0.07 norm -8

# The board starts: a rising triad.
tone "$tmp/s1.wav" 0.11 523 fade q 0.005 0.11 0.05
tone "$tmp/s2.wav" 0.11 659 fade q 0.005 0.11 0.05
tone "$tmp/s3.wav" 0.3 784 fade q 0.005 0.3 0.22
sox "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav" "$out/start_intro.wav" norm -5

# Revive: a bright upward sweep with a shimmer.
sox -n "${fmt[@]}" "$out/revive.wav" synth 0.6 sine 330-990 sine 660-1980 tremolo 18 40 fade q 0.02 0.6 0.3 norm -5

# A colour unlock or milestone: a short fanfare.
tone "$tmp/u1.wav" 0.12 523 fade q 0.005 0.12 0.04
tone "$tmp/u2.wav" 0.12 659 fade q 0.005 0.12 0.04
tone "$tmp/u3.wav" 0.12 784 fade q 0.005 0.12 0.04
tone "$tmp/u4.wav" 0.5 1047 fade q 0.005 0.5 0.38
sox "$tmp/u1.wav" "$tmp/u2.wav" "$tmp/u3.wav" "$tmp/u4.wav" "$out/unlocked.wav" norm -5

# The bomb: a deep rumble that dies away.
sox -n "${fmt[@]}" "$out/bomb_explosion.wav" synth 0.9 brownnoise lowpass 500 overdrive 10 fade q 0.003 0.9 0.8 norm -2

# A button press: a short soft click.
tone "$out/button_click.wav" 0.035 1800-900 fade q 0.001 0.035 0.03 norm -8

# Gems spent: two quick falling chimes.
tone "$tmp/g1.wav" 0.09 1568 fade q 0.002 0.09 0.07
tone "$tmp/g2.wav" 0.2 1175 fade q 0.002 0.2 0.18
sox "$tmp/g1.wav" "$tmp/g2.wav" "$out/spend_gems.wav" norm -6

# The ad-break banner: ding-dong.
tone "$tmp/a1.wav" 0.25 988 fade q 0.003 0.25 0.2
tone "$tmp/a2.wav" 0.45 784 fade q 0.003 0.45 0.4
sox "$tmp/a1.wav" "$tmp/a2.wav" "$out/ad_break.wav" norm -5

# The praise voices, in the order of the score popup's words.
words=("wow" "great" "excellent" "amazing" "good" "awesome" "superb" "fantastic" "wonderful" "well done")
for i in "${!words[@]}"; do
  word=${words[$i]}
  name=$(printf 'praise_%02d_%s.wav' "$i" "${word// /_}")
  espeak-ng -v en-us+f3 -s 150 -p 60 -w "$tmp/voice.wav" "${word}!"
  sox "$tmp/voice.wav" "${fmt[@]}" "$out/$name" silence 1 0.01 1% reverse silence 1 0.01 1% reverse norm -3
done
echo "sounds written to $out"
