#!/usr/bin/env bash
# Sets up whatever is missing and runs every test:
#   the host build under AddressSanitizer+UBSan and under ThreadSanitizer,
#   the Windows x86_64 build under Wine on a virtual display,
#   the Windows i686 build (compiled and linked; it cannot run here),
#   and the fuzz targets of the stored-file parsers for a bounded time.
# Before building, the source folders must keep their layers (check-layers.py).
# Every step prints its time; the last line gives the whole run's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

elapsed() { local s=$((SECONDS - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }
run_start=$SECONDS

bash tools/deps.sh --packages >/dev/null

python3 tools/check-layers.py

# A compiler cache kept beside the dependency cache, so that a run after the
# first compiles only what changed (unless the caller chose a launcher). The
# Windows builds' precompiled headers need its sloppiness below. In its
# "depend" mode a file not in the cache is compiled once, its dependencies
# taken from the compiler's own list; otherwise the cache runs the
# preprocessor over it first, which made a first run a third slower. The
# objects do not depend on the clone's folder (cmake/DebugInfo.cmake maps it
# out of the debug information, and the cache hashes the folder as mapped):
# a fresh clone in another folder is served from the cache as well.
deps_prefix=$(bash tools/build-deps.sh --print-prefix)
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$(dirname "$deps_prefix")/ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}

build() {
  local start=$SECONDS
  echo "== build $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  echo "== built $1 in $(elapsed $start)"
}

failed=()

# run_tests PRESET [ctest options]: a failing suite is noted, the run goes on.
run_tests() {
  local preset=$1 start=$SECONDS
  shift
  echo "== test $preset"
  ctest --preset "$preset" "$@" || failed+=("$preset")
  echo "== tested $preset in $(elapsed $start)"
}

report_failed() {
  if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED test suites: ${failed[*]}"
    return 1
  fi
}

# The libraries for Windows and then the win64 build are the longest chain
# of the run: the libraries are built (or found in their cache) at once, in
# a process group of their own that an early exit stops whole. Beside them
# the host stages run: their builds at a lower priority, so that the chain
# keeps its pace and they take what it leaves (much of a library's build is
# a configure script on one core); their tests at the normal one, as they
# time threads. The host stages' output follows the libraries'.
mkdir -p "$(dirname "$deps_prefix")"
deps_log=$(dirname "$deps_prefix")/build-deps.log
deps_start=$SECONDS
setsid bash tools/build-deps.sh >"$deps_log" 2>&1 &
deps_pid=$!
# host_stages: builds and tests both host presets; exit status 8 when a
# build failed, else bit 1 for failed host-asan tests and bit 2 for host-tsan.
host_stages() {
  local preset start status=0 bit
  for preset in host-asan host-tsan; do
    nice -n 10 bash -c "set -euo pipefail; $(declare -f elapsed build); build $preset" || return 8
  done
  # Every host test case is a test of its own, each in its own folders: they
  # run side by side.
  for preset in host-asan host-tsan; do
    start=$SECONDS
    bit=1
    [ "$preset" = host-tsan ] && bit=2
    echo "== test $preset"
    ctest --preset "$preset" -j "$(nproc)" || status=$((status | bit))
    echo "== tested $preset in $(elapsed $start)"
  done
  return $status
}
host_log=$(mktemp)
setsid bash -c "set -uo pipefail; $(declare -f elapsed build host_stages); host_stages" >"$host_log" 2>&1 &
host_pid=$!
stop_background() {
  kill -- -"$deps_pid" 2>/dev/null || true
  kill -- -"$host_pid" 2>/dev/null || true
}
trap stop_background EXIT

echo "== the libraries for Windows"
if ! wait $deps_pid; then
  cat "$deps_log"
  echo "FAILED: building the libraries for Windows"
  exit 1
fi
grep -E 'built |could not' "$deps_log" || echo "(all in the cache)"
echo "== the libraries for Windows were ready $(elapsed $deps_start) after they were started"

build win64

echo "== beside them: the host stages"
host_status=0
wait "$host_pid" || host_status=$?
trap - EXIT
cat "$host_log"
rm -f "$host_log"
case $host_status in
  0) ;;
  1 | 2 | 3)
    [ $((host_status & 1)) = 0 ] || failed+=(host-asan)
    [ $((host_status & 2)) = 0 ] || failed+=(host-tsan)
    ;;
  *)
    echo "FAILED: building the host stages"
    exit 1
    ;;
esac

# The Windows tests run one program at a time (their windows share one
# display) and leave most of a second core idle: meanwhile the i686 build and
# the fuzz targets run beside them, at a lower priority so that the tests'
# windows keep their pace. Their output follows the tests'.
side_log=$(mktemp)
side_start=$SECONDS
(
  status=0
  if nice -n 10 bash -c "set -euo pipefail; $(declare -f elapsed build); build win32"; then
    echo "== the i686 product compiled and linked; it cannot run on this machine"
  else
    status=1
  fi
  fuzz_start=$SECONDS
  nice -n 10 bash tools/fuzz.sh || status=$((status + 2))
  echo "== fuzzed in $(elapsed $fuzz_start)"
  exit $status
) >"$side_log" 2>&1 &
side_pid=$!

. tools/xvfb.sh
. tools/wine-prefix.sh
lumivarta_wine_session
cleanup() {
  kill "$side_pid" 2>/dev/null || true
  lumivarta_wine_session_end
  lumivarta_stop_xvfb
}
trap cleanup EXIT

run_tests win64

echo "== beside the tests: the i686 build and the fuzz targets"
side_status=0
wait "$side_pid" || side_status=$?
cat "$side_log"
rm -f "$side_log"
[ $((side_status & 1)) = 0 ] || failed+=(win32)
[ $((side_status & 2)) = 0 ] || failed+=(fuzz)
echo "== done beside the tests $(elapsed $side_start) after they were started"

echo "== the whole run took $(elapsed $run_start)"
report_failed
