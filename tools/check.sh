#!/usr/bin/env bash
# Sets up whatever is missing and runs every test:
#   the host build under AddressSanitizer+UBSan and under ThreadSanitizer,
#   the Windows x86_64 build under Wine on a virtual display,
#   the Windows i686 build (compiled and linked; it cannot run here),
#   and the fuzz targets of the stored-file parsers for a bounded time.
# Before building, the source folders must keep their layers (check-layers.py).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash tools/deps.sh --packages >/dev/null

python3 tools/check-layers.py

# A compiler cache kept beside the dependency cache, so that a run after the
# first compiles only what changed (unless the caller chose a launcher).
deps_prefix=$(bash tools/build-deps.sh --print-prefix)
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$(dirname "$deps_prefix")/ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

build() {
  echo "== build $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

failed=()

# The libraries for Windows are built (or found in their cache) in the
# background while the host builds and tests run: much of their build is
# configure scripts on one core, which leaves the other cores to the host.
mkdir -p "$(dirname "$deps_prefix")"
deps_log=$(dirname "$deps_prefix")/build-deps.log
bash tools/build-deps.sh >"$deps_log" 2>&1 &
deps_pid=$!
trap 'kill $deps_pid 2>/dev/null || true' EXIT

for preset in host-asan host-tsan; do
  build "$preset"
done
for preset in host-asan host-tsan; do
  echo "== test $preset"
  ctest --preset "$preset" || failed+=("$preset")
done

echo "== fuzz"
bash tools/fuzz.sh || failed+=(fuzz)

echo "== the libraries for Windows"
if ! wait $deps_pid; then
  cat "$deps_log"
  echo "FAILED: building the libraries for Windows"
  exit 1
fi
trap - EXIT
grep -E 'built |could not' "$deps_log" || echo "(all in the cache)"

for preset in win64 win32; do
  build "$preset"
done
echo "== the i686 product compiled and linked; it cannot run on this machine"

. tools/xvfb.sh
. tools/wine-prefix.sh
lumivarta_wine_session
cleanup() {
  lumivarta_wine_session_end
  lumivarta_stop_xvfb
}
trap cleanup EXIT

echo "== test win64"
ctest --preset win64 || failed+=(win64)

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED test suites: ${failed[*]}"
  exit 1
fi
