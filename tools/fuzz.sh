#!/usr/bin/env bash
# Runs fuzz targets of a build made with -DGRAINLINE_FUZZ=ON for a bounded time, starting from
# their seeds in tests/fuzz/corpus/NAME (never written to: new inputs go to BUILD/fuzz-corpus/NAME).
# Prints the executions of each; fails on the first crash, hang, leak or sanitizer report, whose
# input is kept as BUILD/fuzz-crash-NAME-*. The build's ctest runs each as Fuzz.NAME (label fuzz).
#   tools/fuzz.sh BUILD [SECONDS_PER_TARGET [NAME...]]
# SECONDS_PER_TARGET defaults to GRAINLINE_FUZZ_SECONDS, else 45 ("-" takes the default too); the
# names default to every target: saved_game script prefs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
seconds=${2:--}
[ "$seconds" != "-" ] || seconds=${GRAINLINE_FUZZ_SECONDS:-45}
shift $(( $# < 2 ? $# : 2 ))
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(saved_game script prefs)
for name in "${names[@]}"; do
  mkdir -p "$build/fuzz-corpus/$name"
  log="$build/fuzz-$name.log"
  # -timeout: one input taking more than 10 s is a hang; -rss_limit_mb: memory that grows is a fault too.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-crash-$name-" \
      "$build/fuzz-corpus/$name" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz $name: FAILED (input kept as $build/fuzz-crash-$name-*)"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "fuzz $name: ${runs:-?} executions in ${seconds} s, no fault"
done
