#!/bin/bash
# Runs every fuzz driver of a fuzz build (fuzz/fuzz_<name>) for the given
# seconds, all at once, and prints one line a target. New inputs collect in
# <build>/fuzz-work/<name>/corpus; a failing input is kept in
# <build>/fuzz-work/<name>/findings/. Exits 1 when any target found something.
set -u
build=$(cd "$1" && pwd)
seconds=${2:-60}
src=$(cd "$(dirname "$0")" && pwd)

names=()
for bin in "$build"/fuzz/fuzz_*; do
  [ -f "$bin" ] && [ -x "$bin" ] && names+=("${bin##*/fuzz_}")
done
[ ${#names[@]} -gt 0 ] || { echo "no fuzz drivers in $build/fuzz"; exit 1; }

for n in "${names[@]}"; do
  work=$build/fuzz-work/$n
  mkdir -p "$work/corpus" "$work/findings"
  opts=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$work/findings/")
  [ -f "$src/corpus/$n.dict" ] && opts+=(-dict="$src/corpus/$n.dict")
  # Room for an ID3 tag over 16 KB and the reader's 64 KiB search for a first frame.
  case $n in *_decode) opts+=(-max_len=131072) ;; tag_record) opts+=(-max_len=16384) ;; esac
  (
    cd "$work" &&
      ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$n" "${opts[@]}" "$work/corpus" "$src/corpus/$n" \
        >"$work/log" 2>&1
    echo $? >"$work/rc"
  ) &
done
wait

status=0
for n in "${names[@]}"; do
  work=$build/fuzz-work/$n
  rc=$(cat "$work/rc")
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log" | grep -o '[0-9]*$')
  last=$(grep -E '#[0-9]+.*(cov|ft):' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  corpus=$(grep -o 'corp: [0-9]*/[0-9a-zA-Z]*' <<<"$last" | cut -c7-)
  if [ "$rc" = 0 ]; then
    echo "fuzz target $n ... ok (${runs:-?} runs, cov ${cov:-?}, ft ${ft:-?}, corpus ${corpus:-?})"
  else
    status=1
    kept=$(ls -t "$work/findings" 2>/dev/null | head -1)
    what=$(grep -m1 -E 'ERROR: |runtime error|fuzz property failed|SUMMARY' "$work/log")
    echo "fuzz target $n ... FAILED (exit $rc): ${what:-see $work/log}"
    [ -n "$kept" ] && echo "  input kept: $work/findings/$kept (replayed by make test once in tests/fuzzcases/$n/)"
    echo "  log: $work/log"
  fi
done
exit $status
