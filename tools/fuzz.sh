#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz") and runs every registered one
# (<build>/fuzzers.txt, cmake/Fuzzing.cmake) for a bounded time, side by
# side, each from a fresh copy of its seeds. Fails on any crash, leak, timeout or sanitizer
# report; prints the executions of every target.
#
# Usage: tools/fuzz.sh [target...]        (default: every registered target)
# Environment:
#   LUMIVARTA_FUZZ_SECONDS   seconds per target (default 20)
#   LUMIVARTA_FUZZ_TIMEOUT   seconds one input may take (default 25: a slow
#                            machine under the sanitizers must not fail a
#                            run that is merely slow)
#   LUMIVARTA_FUZZ_SEED      the fuzzers' random seed (default 1, so that a
#                            run repeats the inputs of the last one; 0 picks
#                            a new seed every run)
#   LUMIVARTA_FUZZ_JOBS      targets run side by side (default: the cores)
#   LUMIVARTA_FUZZ_KEEP      a folder to keep the corpora and findings in
#                            (default: a temporary folder, removed at the end
#                            unless something was found)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${LUMIVARTA_FUZZ_SECONDS:-20}
timeout=${LUMIVARTA_FUZZ_TIMEOUT:-25}
randomSeed=${LUMIVARTA_FUZZ_SEED:-1}
jobs=${LUMIVARTA_FUZZ_JOBS:-$(nproc)}

echo "== build fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

list=build/fuzz/fuzzers.txt
[ -s "$list" ] || { echo "no fuzz targets registered in $list"; exit 1; }

work=${LUMIVARTA_FUZZ_KEEP:-$(mktemp -d "${TMPDIR:-/tmp}/lumivarta-fuzz.XXXXXX")}
mkdir -p "$work"

# fuzz_one NAME PROGRAM SEEDS: one target's run; its exit status lands in
# $work/NAME/status.
fuzz_one() {
  local name=$1 program=$2 seeds=$3 seed status=0
  local corpus=$work/$name/corpus artifacts=$work/$name/artifacts log=$work/$name/log
  rm -rf "${work:?}/$name"
  mkdir -p "$corpus" "$artifacts"
  IFS=';' read -r -a seedList <<<"$seeds"
  for seed in "${seedList[@]}"; do
    if [ -d "$seed" ]; then cp -R "$seed"/. "$corpus"/; else cp "$seed" "$corpus"/; fi
  done
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$program" "$corpus" -max_total_time="$seconds" -timeout="$timeout" -seed="$randomSeed" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" </dev/null >"$log" 2>&1 || status=$?
  echo "$status" >"$work/$name/status"
}

# The targets run side by side, one per core.
names=()
while IFS=$'\t' read -r name program seeds; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$name" "$program" "$seeds" &
  names+=("$name")
done <"$list"
wait

found=0
ran=0
for name in "${names[@]}"; do
  log=$work/$name/log
  status=$(cat "$work/$name/status" 2>/dev/null || echo "?")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  ran=$((ran + 1))
  if [ "$status" != 0 ] || grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)' "$log"; then
    found=1
    echo "FAILED $name (exit $status, ${runs:-?} executions); log and input in $work/$name"
    grep -E -m 5 'runtime error:|ERROR:|SUMMARY:|fuzz check failed' "$log" || tail -n 20 "$log"
  else
    echo "ok     $name: ${runs:-?} executions in ${seconds} s, corpus $(find "$work/$name/corpus" -type f | wc -l) inputs"
  fi
done

if [ "$ran" -eq 0 ]; then
  echo "no fuzz target matched: $*"
  exit 1
fi
if [ "$found" -ne 0 ]; then
  echo "fuzzing found faults (inputs under $work)"
  exit 1
fi
[ -n "${LUMIVARTA_FUZZ_KEEP:-}" ] || rm -rf "$work"
