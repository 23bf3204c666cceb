#!/usr/bin/env bash
# Fails when a layer includes what it must not. The build's per-layer include roots already stop
# our own folders from reaching past the layering; system headers sit on every include path, so
# this check covers them: the game (Scripts/) and the engine (engine/) stay free of SDL, SQLite and
# the JSON libraries, and the engine never includes the game. It also keeps what the include roots
# cannot see: platform/ is the contract, headers that include nothing above them, with no source
# file of its own (a body lives in the library that implements it), and neither the services nor
# the backends know the game.
#   tools/check-layers.sh [ROOT]   ROOT defaults to the repository
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# folder; what it may not include (an extended regular expression on the included name); why
rules=(
  "Scripts;^(SDL|SDL2/|sqlite3|nlohmann/|simdjson);the game is written against platform/ only"
  "engine;^(SDL|SDL2/|sqlite3|nlohmann/|simdjson);the engine knows no backend or service library"
  "engine;^Scripts/;the engine never knows the game"
  "platform;^(app|backends|engine|scene|Scripts|services)/;platform/ is the contract and includes nothing above it"
  "platform;^(SDL|SDL2/|sqlite3|nlohmann/|simdjson);platform/ is the contract and knows no library behind it"
  "services;^(Scripts|scene|engine)/;a service implements platform/ and never knows the game or the engine"
  "backends;^(Scripts|scene)/;a backend implements platform/ and never knows the game"
)

failed=0
for rule in "${rules[@]}"; do
  IFS=";" read -r folder pattern why <<<"$rule"
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    name="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"${rest#*:}")"
    if grep -Eq "$pattern" <<<"$name"; then
      echo "layer check: ${file#"$root"/}:$line includes <$name>: $why" >&2
      failed=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$root/$folder" --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' || true)
done
# platform/ declares; the bodies live where the interfaces are implemented, so that each library
# links what it calls.
if [ -d "$root/platform" ]; then
  while IFS= read -r source; do
    echo "layer check: ${source#"$root"/} is a source file in platform/: it belongs with the library that implements it" >&2
    failed=1
  done < <(find "$root/platform" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) | sort)
fi
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "layer check: passed"
