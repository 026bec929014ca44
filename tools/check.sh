#!/usr/bin/env bash
# Sets up whatever is missing and runs every test:
#   the host build under AddressSanitizer+UBSan and under ThreadSanitizer,
#   the Windows x86_64 build under Wine on virtual displays,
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

report_failed() {
  if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED test suites: ${failed[*]}"
    return 1
  fi
}

# The longest chain of the run is the libraries for Windows, the win64 build
# and the Windows tests: the libraries are built (or found in their cache) at
# once, in a process group of their own that an early exit stops whole.
# Everything else runs beside the chain at the lowest priority, so that the
# chain keeps its pace and the rest takes what it leaves: the host builds and
# the fuzz targets' build beside the libraries and the win64 build (much of a
# library's build is a configure script on one core), with the test media
# that every build's tests share first; then, beside the
# Windows tests, which wait far more than they compute, the host tests, the
# i686 build and the fuzz targets' runs. The host tests time threads, so they
# start only once the chain's compilers are done: a test starved by them
# could miss a deadline.
#
# With the kernel's automatic grouping, the processes of one session share the
# CPU as one group against other sessions whatever their nice values: a stage
# started in a session of its own also lowers its group (lower_session).
lowest() { nice -n 19 "$@"; }
lower_session() { echo 19 >/proc/self/autogroup 2>/dev/null || true; }
mkdir -p "$(dirname "$deps_prefix")"
deps_log=$(dirname "$deps_prefix")/build-deps.log
deps_start=$SECONDS
setsid bash tools/build-deps.sh >"$deps_log" 2>&1 &
deps_pid=$!
host_builds() {
  local preset
  echo "== the test media"
  bash tests/media/make-inputs.sh build/testmedia
  bash tests/media/make-dvd.sh build/testmedia/dvd
  for preset in host-asan host-tsan fuzz; do
    build "$preset" || return 1
  done
}
host_log=$(mktemp)
setsid nice -n 19 bash -c "set -euo pipefail; $(declare -f elapsed build host_builds lower_session); lower_session; host_builds" \
  >"$host_log" 2>&1 &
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

echo "== beside them: the test media, the host builds and the fuzz targets' build"
host_status=0
wait "$host_pid" || host_status=$?
trap - EXIT
cat "$host_log"
rm -f "$host_log"
if [ $host_status != 0 ]; then
  echo "FAILED: building the host stages"
  exit 1
fi

# Beside the Windows tests: every host test case is a test of its own, each
# in its own folders, so they run side by side; then the i686 build and the
# fuzz targets. Their output follows the tests'. Exit status: bit 1 for
# failed host-asan tests, 2 for host-tsan, 4 for the i686 build, 8 for fuzz.
side_log=$(mktemp)
side_start=$SECONDS
(
  status=0
  for preset in host-asan host-tsan; do
    start=$SECONDS
    bit=1
    [ "$preset" = host-tsan ] && bit=2
    echo "== test $preset"
    lowest ctest --preset "$preset" -j "$(nproc)" || status=$((status | bit))
    echo "== tested $preset in $(elapsed $start)"
  done
  if lowest bash -c "set -euo pipefail; $(declare -f elapsed build); build win32"; then
    echo "== the i686 product compiled and linked; it cannot run on this machine"
  else
    status=$((status | 4))
  fi
  fuzz_start=$SECONDS
  lowest bash tools/fuzz.sh || status=$((status | 8))
  echo "== fuzzed in $(elapsed $fuzz_start)"
  exit $status
) >"$side_log" 2>&1 &
side_pid=$!

# The Windows tests run side by side in a few places, each a virtual display
# and a Wine prefix of its own (tools/wine-slots.sh); a test that computes
# runs alone (cmake/Testing.cmake). The test media and the test disc's drives
# are made first: the drives restart each place's Wine server.
. tools/wine-prefix.sh
. tools/wine-slots.sh
places=${LUMIVARTA_WINE_PLACES:-3}
places_dir=$(mktemp -d)
cleanup() {
  kill "$side_pid" 2>/dev/null || true
  lumivarta_wine_slots_end
  rm -rf "$places_dir"
}
trap cleanup EXIT
lumivarta_wine_slots_start "$places" "$places_dir"
windows_start=$SECONDS
echo "== test win64 ($places places side by side)"
setup='^(make_test_media|make_test_dvd|wine_dvd_drive)$'
if ctest --preset win64 -R "$setup"; then
  ctest --preset win64 -j "$places" --resource-spec-file "$places_dir/resources.json" -E "$setup" -FS '.*' ||
    failed+=(win64)
else
  failed+=(win64)
fi
echo "== tested win64 in $(elapsed $windows_start)"

echo "== beside the Windows tests: the host tests, the i686 build and the fuzz targets"
side_status=0
wait "$side_pid" || side_status=$?
cat "$side_log"
rm -f "$side_log"
[ $((side_status & 1)) = 0 ] || failed+=(host-asan)
[ $((side_status & 2)) = 0 ] || failed+=(host-tsan)
[ $((side_status & 4)) = 0 ] || failed+=(win32)
[ $((side_status & 8)) = 0 ] || failed+=(fuzz)
echo "== done beside the Windows tests $(elapsed $side_start) after they were started"

echo "== the whole run took $(elapsed $run_start)"
report_failed
