#!/usr/bin/env bash
# The layer check refuses each kind of planted include, and names the file and line.
set -euo pipefail
check="$(cd "$(dirname "$0")/.." && pwd)/tools/check-layers.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/Scripts" "$tree/engine"

expect_refused() {  # folder, include line, what the report must name
  rm -f "$tree"/Scripts/* "$tree"/engine/*
  printf '#include "platform/Scene.h"\n%s\n' "$2" > "$tree/$1/Planted.cpp"
  if out="$("$check" "$tree" 2>&1)"; then
    echo "not refused: $1 with $2"; exit 1
  fi
  grep -q "$1/Planted.cpp:2 includes <$3>" <<<"$out" || { echo "unexpected report: $out"; exit 1; }
}
expect_refused Scripts '#include <SDL2/SDL.h>' 'SDL2/SDL.h'
expect_refused Scripts '#include <sqlite3.h>' 'sqlite3.h'
expect_refused Scripts '  #  include <nlohmann/json.hpp>' 'nlohmann/json.hpp'
expect_refused engine '#include <simdjson.h>' 'simdjson.h'
expect_refused engine '#include <SDL_mixer.h>' 'SDL_mixer.h'
expect_refused engine '#include "Scripts/PixelBoard.h"' 'Scripts/PixelBoard.h'

# What the layers may include passes.
rm -f "$tree"/Scripts/* "$tree"/engine/*
printf '#include <vector>\n#include "platform/Scene.h"\n#include "Scripts/Pixel.h"\n' > "$tree/Scripts/Fine.cpp"
printf '#include <coroutine>\n#include "engine/Engine.h"\n' > "$tree/engine/Fine.cpp"
"$check" "$tree" >/dev/null
echo "layer check test: passed"
