#!/usr/bin/env bash
# Makes the game's sounds into assets/sounds/: effects with sox, praise voices with espeak-ng, each
# made as a WAV and stored as Ogg Vorbis (oggenc). It also writes what each lossless WAV measures
# (length, loudness, rough pitch) to tests/golden/sounds.tsv, which the tests hold the decoded
# Ogg files to. The Ogg files are committed, so building and playing the game needs none of these
# tools (and the same sounds are in every build); run this only to change them.
#   tools/make-sounds.sh              make every sound anew
#   tools/make-sounds.sh --encode DIR store the WAVs of DIR (named as the game's sounds) instead
# Needs: sox, espeak-ng, vorbis-tools (apt-get install sox espeak-ng vorbis-tools).
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets/sounds
table=tests/golden/sounds.tsv
# Vorbis quality 4 of 10 (about 64 kbit/s for these mono 22 kHz sounds): clean for short effects
# and voices at a quarter of the WAVs' bytes; most of a small file is the codec's own header.
quality=4
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Stores every WAV of a folder as Ogg Vorbis and writes the measures table from the WAVs.
encode() {
  local dir=$1 wav name
  mkdir -p "$tmp/ogg"
  {
    printf '# What each sound measures before it is compressed, written by tools/make-sounds.sh.\n'
    printf '# name\tframes\trate\trms\tpeak\tfrequency (sox stat: RMS delta / RMS amplitude x rate / 2 pi)\n'
    for wav in "$dir"/*.wav; do
      name=$(basename "$wav" .wav)
      # A fixed stream serial number: the same WAV makes the same file every time.
      oggenc -Q -q "$quality" --serial 1 -o "$tmp/ogg/$name.ogg" "$wav"
      sox "$wav" -n stat 2>&1 | awk -v name="$name" -v rate="$(soxi -r "$wav")" '
        /^Samples read:/ { frames = $3 }
        /^RMS +amplitude:/ { rms = $3 }
        /^Maximum amplitude:/ { top = $3 }
        /^Minimum amplitude:/ { bottom = -$3 }
        /^Rough +frequency:/ { freq = $3 }
        END { printf "%s\t%d\t%d\t%s\t%.6f\t%s\n", name, frames, rate, rms, (top > bottom ? top : bottom), freq }'
    done
  } > "$tmp/sounds.tsv"
  rm -f "$out"/*.ogg "$out"/*.wav
  mv "$tmp"/ogg/*.ogg "$out/"
  mv "$tmp/sounds.tsv" "$table"
  echo "sounds written to $out, their measures to $table"
}

if [ "${1:-}" = "--encode" ]; then
  [ -d "${2:-}" ] || { echo "usage: tools/make-sounds.sh [--encode DIR]" >&2; exit 2; }
  encode "$2"
  exit 0
fi
made=$tmp/made
mkdir -p "$made"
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
sox -m "$tmp/thud_body.wav" "$tmp/thud_grit.wav" "$made/sand_thud.wav" norm -3

# A band of sand cleared: filtered noise that swells and fades (its pitch rises with the combo).
sox -n "${fmt[@]}" "$made/swoosh.wav" synth 0.5 pinknoise band -n 1400 900 fade q 0.18 0.5 0.3 tremolo 12 20 norm -4

# Game over: a slow falling line of three notes.
tone "$tmp/go1.wav" 0.28 392 fade q 0.01 0.28 0.12
tone "$tmp/go2.wav" 0.28 330 fade q 0.01 0.28 0.12
tone "$tmp/go3.wav" 0.7 262-196 fade q 0.01 0.7 0.5
sox "$tmp/go1.wav" "$tmp/go2.wav" "$tmp/go3.wav" "$made/game_over.wav" overdrive 4 lowpass 2500 norm -4

# One tick of a counting number; played three times faster, so it is written low.
sox -n "${fmt[@]}" "$made/metallic_ting.wav" synth 0.18 sine 880 sine 1320 fade q 0.001 0.18 0.16 norm -6

# A pop: a quick falling blip (also the holders' refill sound).
tone "$made/pop.wav" 0.07 900-300 fade q 0.002 0.07 0.05 norm -5
tone "$made/holder_pop.wav" 0.09 520-1040 fade q 0.002 0.09 0.07 norm -8

# The board starts: a rising triad.
tone "$tmp/s1.wav" 0.11 523 fade q 0.005 0.11 0.05
tone "$tmp/s2.wav" 0.11 659 fade q 0.005 0.11 0.05
tone "$tmp/s3.wav" 0.3 784 fade q 0.005 0.3 0.22
sox "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav" "$made/start_intro.wav" norm -5

# Revive: a bright upward sweep with a shimmer.
sox -n "${fmt[@]}" "$made/revive.wav" synth 0.6 sine 330-990 sine 660-1980 tremolo 18 40 fade q 0.02 0.6 0.3 norm -5

# A colour unlock or milestone: a short fanfare.
tone "$tmp/u1.wav" 0.12 523 fade q 0.005 0.12 0.04
tone "$tmp/u2.wav" 0.12 659 fade q 0.005 0.12 0.04
tone "$tmp/u3.wav" 0.12 784 fade q 0.005 0.12 0.04
tone "$tmp/u4.wav" 0.5 1047 fade q 0.005 0.5 0.38
sox "$tmp/u1.wav" "$tmp/u2.wav" "$tmp/u3.wav" "$tmp/u4.wav" "$made/unlocked.wav" norm -5

# The bomb: a deep rumble that dies away.
sox -n "${fmt[@]}" "$made/bomb_explosion.wav" synth 0.9 brownnoise lowpass 500 overdrive 10 fade q 0.003 0.9 0.8 norm -2

# A button press: a short soft click.
tone "$made/button_click.wav" 0.035 1800-900 fade q 0.001 0.035 0.03 norm -8

# Gems spent: two quick falling chimes.
tone "$tmp/g1.wav" 0.09 1568 fade q 0.002 0.09 0.07
tone "$tmp/g2.wav" 0.2 1175 fade q 0.002 0.2 0.18
sox "$tmp/g1.wav" "$tmp/g2.wav" "$made/spend_gems.wav" norm -6

# The ad-break banner: ding-dong.
tone "$tmp/a1.wav" 0.25 988 fade q 0.003 0.25 0.2
tone "$tmp/a2.wav" 0.45 784 fade q 0.003 0.45 0.4
sox "$tmp/a1.wav" "$tmp/a2.wav" "$made/ad_break.wav" norm -5

# The praise voices, in the order of the score popup's words.
words=("wow" "great" "excellent" "amazing" "good" "awesome" "superb" "fantastic" "wonderful" "well done")
for i in "${!words[@]}"; do
  word=${words[$i]}
  name=$(printf 'praise_%02d_%s.wav' "$i" "${word// /_}")
  espeak-ng -v en-us+f3 -s 150 -p 60 -w "$tmp/voice.wav" "${word}!"
  sox "$tmp/voice.wav" "${fmt[@]}" "$made/$name" silence 1 0.01 1% reverse silence 1 0.01 1% reverse norm -3
done
encode "$made"
