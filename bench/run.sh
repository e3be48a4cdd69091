#!/bin/bash
# Runs every bench_* program of the build and writes build/bench.json.
set -euo pipefail
build=${1:-build}
lines=$(mktemp)
runtime=$(mktemp -d)
trap 'rm -rf "$lines" "$runtime"' EXIT
export KORVANE_BENCH_OUT=$lines QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime}
printf '%-28s %12s %-4s   %-32s %12s\n' figure value unit reference value
shopt -s nullglob
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] && "$b"
done
{ echo "["; sed '$!s/$/,/' "$lines"; echo "]"; } > "$build/bench.json"
echo "figures written to $build/bench.json"
