#!/usr/bin/env bash
# The layer check refuses each kind of planted include, and names the file and line.
set -euo pipefail
check="$(cd "$(dirname "$0")/.." && pwd)/tools/check-layers.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
folders=(Scripts scene engine platform services backends)
for f in "${folders[@]}"; do mkdir -p "$tree/$f"; done
empty_tree() { for f in "${folders[@]}"; do rm -f "$tree/$f"/*; done; }

expect_refused() {  # folder, include line, what the report must name
  empty_tree
  local file=Planted.cpp
  [ "$1" = platform ] && file=Planted.h
  printf '#include "platform/Scene.h"\n%s\n' "$2" > "$tree/$1/$file"
  if out="$("$check" "$tree" 2>&1)"; then
    echo "not refused: $1 with $2"; exit 1
  fi
  grep -q "$1/$file:2 includes <$3>" <<<"$out" || { echo "unexpected report: $out"; exit 1; }
}
expect_refused Scripts '#include <SDL2/SDL.h>' 'SDL2/SDL.h'
expect_refused Scripts '#include <sqlite3.h>' 'sqlite3.h'
expect_refused Scripts '  #  include <nlohmann/json.hpp>' 'nlohmann/json.hpp'
expect_refused Scripts '#include "engine/Engine.h"' 'engine/Engine.h'
expect_refused scene '#include "engine/EngineClock.h"' 'engine/EngineClock.h'
expect_refused engine '#include <simdjson.h>' 'simdjson.h'
expect_refused engine '#include <SDL_mixer.h>' 'SDL_mixer.h'
expect_refused engine '#include "Scripts/PixelBoard.h"' 'Scripts/PixelBoard.h'
expect_refused platform '#include "engine/Engine.h"' 'engine/Engine.h'
expect_refused platform '#include "services/SaveCodec.h"' 'services/SaveCodec.h'
expect_refused platform '#include <sqlite3.h>' 'sqlite3.h'
expect_refused services '#include "Scripts/PixelBoard.h"' 'Scripts/PixelBoard.h'
expect_refused services '#include "engine/Engine.h"' 'engine/Engine.h'
expect_refused backends '#include "Scripts/Canvas.h"' 'Scripts/Canvas.h'
expect_refused backends '#include "scene/GameScene.h"' 'scene/GameScene.h'

# A body in platform/ is refused, and named.
empty_tree
printf '#include "platform/Push.h"\n' > "$tree/platform/Push.cpp"
if out="$("$check" "$tree" 2>&1)"; then echo "not refused: a source file in platform/"; exit 1; fi
grep -q "platform/Push.cpp is a source file in platform/" <<<"$out" || { echo "unexpected report: $out"; exit 1; }

# A class declared in platform/ whose members the engine defines is refused, each definition named:
# a plain member, a destructor and a member of a nested class.
empty_tree
printf 'class Gadget {\npublic:\n    ~Gadget();\n    void Turn(int times);\n    class Part;\n};\n' > "$tree/platform/Gadget.h"
printf '#include "platform/Gadget.h"\n\nvoid Gadget::Turn(int times) { (void)times; }\nGadget::~Gadget() = default;\nclass Gadget::Part {};\nint Gadget::Part::Count() const { return 0; }\n' > "$tree/engine/Gadget.cpp"
if out="$("$check" "$tree" 2>&1)"; then echo "not refused: a platform/ class with bodies in the engine"; exit 1; fi
for defined in 3:Gadget::Turn 4:Gadget::~Gadget 6:Gadget::Part::Count; do
  grep -q "engine/Gadget.cpp:${defined%%:*} defines ${defined#*:} of Gadget, which platform/ declares" <<<"$out" ||
    { echo "unexpected report: $out"; exit 1; }
done

# What the layers may include passes, and so do the engine's own classes that implement platform/'s
# interfaces or name its types.
empty_tree
printf 'class Gadget;\nclass Dial {\npublic:\n    virtual ~Dial() = default;\n    virtual int Turn() = 0;\n    struct Reading { int value; };\n};\n' > "$tree/platform/Dial.h"
printf '#include "platform/Dial.h"\n\nint EngineDial::Turn() { return Make(); }\nDial::Reading EngineDial::Read() const {\n    return {Dial::Reading{1}.value};\n}\nstatic int Make() { return 1; }\n' > "$tree/engine/EngineDial.cpp"
"$check" "$tree" >/dev/null || { echo "refused: the engine implementing a platform/ interface"; "$check" "$tree"; exit 1; }

# What the layers may include passes.
empty_tree
printf '#include <vector>\n#include "engine/SceneObject.h"\n#include "engine/Button.h"\n#include "Scripts/Pixel.h"\n' > "$tree/Scripts/Fine.cpp"
printf '#include "engine/AudioSource.h"\n#include "Scripts/Pixel.h"\n#include "scene/GameScene.h"\n' > "$tree/scene/Fine.cpp"
printf '#include <coroutine>\n#include "engine/Engine.h"\n' > "$tree/engine/Fine.cpp"
printf '#include <string>\n#include "platform/Types.h"\n#include "Signal.h"\n' > "$tree/platform/Fine.h"
printf '#include <sqlite3.h>\n#include "services/SaveCodec.h"\n#include "engine/Overlays.h"\n' > "$tree/services/Fine.cpp"
printf '#include <SDL.h>\n#include "engine/Engine.h"\n' > "$tree/backends/Fine.cpp"
"$check" "$tree" >/dev/null
echo "layer check test: passed"
