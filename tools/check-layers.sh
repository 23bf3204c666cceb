#!/usr/bin/env bash
# Fails when a layer includes what it must not. The build's per-layer include roots already stop
# our own folders from reaching past the layering; system headers sit on every include path, so
# this check covers them: the game (Scripts/) and the engine (engine/) stay free of SDL, SQLite and
# the JSON libraries, and the engine never includes the game. It also keeps what the include roots
# cannot see: platform/ is the contract, headers that include nothing above them, with no source
# file of its own and no class whose bodies the engine holds (a body lives in the library that
# implements it, and that library's headers declare it); the game, the scene and the services use
# of the engine only its scene model; and neither the services nor the backends know the game.
#   tools/check-layers.sh [ROOT]   ROOT defaults to the repository
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# The engine's scene model: the objects, components, buttons, sounds, overlays and colour-blind looks that the game
# builds with. The rest of the engine (the frame loop, its clocks and log) is reached through
# platform/'s interfaces.
model='^engine/(SceneObject|Button|AudioSource|Overlays|ColorBlindLook)\.h$'

# folder; what it may not include (an extended regular expression on the included name); why;
# what it may include all the same (optional)
rules=(
  "Scripts;^(SDL|SDL2/|sqlite3|nlohmann/|simdjson);the game is written against platform/ only"
  "Scripts;^engine/;the game uses the engine's scene model only;$model"
  "scene;^engine/;the scene builder uses the engine's scene model only;$model"
  "engine;^(SDL|SDL2/|sqlite3|nlohmann/|simdjson);the engine knows no backend or service library"
  "engine;^Scripts/;the engine never knows the game"
  "platform;^(app|backends|engine|scene|Scripts|services)/;platform/ is the contract and includes nothing above it"
  "platform;^(SDL|SDL2/|sqlite3|nlohmann/|simdjson);platform/ is the contract and knows no library behind it"
  "services;^(Scripts|scene)/;a service implements platform/ and never knows the game"
  "services;^engine/;a service uses the engine's scene model only;$model"
  "backends;^(Scripts|scene)/;a backend implements platform/ and never knows the game"
)

failed=0
for rule in "${rules[@]}"; do
  IFS=";" read -r folder pattern why except <<<"$rule"
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    name="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"${rest#*:}")"
    if grep -Eq "$pattern" <<<"$name" && ! { [ -n "$except" ] && grep -Eq "$except" <<<"$name"; }; then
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
# A class that platform/ declares has all its bodies in its header: inline, defaulted or pure
# virtual. A member of one defined in an engine source means the class is the engine's own, and its
# declaration belongs in engine/ where the library that holds the body is the one its callers link.
# A definition is a line of a source file that starts at the left margin and whose first '(' follows
# a qualified name; the class is that name's first part.
if [ -d "$root/platform" ] && [ -d "$root/engine" ]; then
  declared="$(cat /dev/null $(find "$root/platform" -type f -name '*.h' | sort) |
              sed -nE 's/^(class|struct)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*)([[:space:]]+final)?[[:space:]]*([:{].*)?$/\2/p' | sort -u)"
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    text="${rest#*:}"
    defined="$(grep -oE '([A-Za-z_][A-Za-z0-9_]*::)+(~?[A-Za-z_][A-Za-z0-9_]*|operator[^A-Za-z0-9_]*)[[:space:]]*$' <<<"${text%%(*}" || true)"
    class="${defined%%::*}"
    if [ -n "$class" ] && grep -qxF "$class" <<<"$declared"; then
      echo "layer check: ${file#"$root"/}:$line defines ${defined//[[:space:]]/} of $class, which platform/ declares: a class with bodies in the engine is declared in engine/" >&2
      failed=1
    fi
  done < <(grep -rnE '^[A-Za-z_].*\(' "$root/engine" --include='*.cpp' --include='*.cc' || true)
fi
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "layer check: passed"
