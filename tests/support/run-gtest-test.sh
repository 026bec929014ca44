#!/usr/bin/env bash
# tools/run-gtest on made-up test programs: a skipped case fails the run
# unless tests/allowed-skips.txt names it exactly (and its line no longer
# reads as a skip), an allowed one keeps its line and is listed with its
# reason, and the program's own failure stands.
set -u
run=$(cd "$(dirname "$0")/../.." && pwd)/tools/run-gtest
failures=0

# check EXPECTED-STATUS WANTED-TEXT UNWANTED-TEXT OUTPUT-OF-THE-PROGRAM [PROGRAM-STATUS]
check() {
  local expected=$1 wanted=$2 unwanted=$3 printed=$4 exit=${5:-0} out status
  out=$("$run" bash -c 'printf "%b" "$1"; exit "$2"' program "$printed" "$exit" 2>&1)
  status=$?
  if [ "$status" -ne "$expected" ] || { [ -n "$wanted" ] && ! grep -qF -- "$wanted" <<<"$out"; } ||
     { [ -n "$unwanted" ] && grep -qF -- "$unwanted" <<<"$out"; }; then
    echo "FAILED: exit $status (wanted $expected) for:"; printf '%b\n' "$printed"; echo "--- output:"; echo "$out"
    failures=$((failures + 1))
  fi
}

ok='[       OK ] A.B (0 ms)\n[  PASSED  ] 1 test.\n'
check 0 "" "lumivarta:" "$ok"
check 3 "" "lumivarta:" "$ok" 3
check 0 "lumivarta: allowed skip of PropertyXml.FloatsUseAPointWhateverTheLocale: no locale" "" \
  '[  SKIPPED ] PropertyXml.FloatsUseAPointWhateverTheLocale (0 ms)\r\n[  SKIPPED ] 1 test, listed below:\r\n[  SKIPPED ] PropertyXml.FloatsUseAPointWhateverTheLocale\r\n'
check 1 "[  FAILED  ] Some.Case was skipped" "[  SKIPPED ]" \
  '[  SKIPPED ] Some.Case (1 ms)\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Some.Case\n'
check 1 "Shipped/Paint.Sheet/0 was skipped" "[  SKIPPED ]" '[  SKIPPED ] Shipped/Paint.Sheet/0 (1 ms)\n'
check 1 "PropertyXml.Floats was skipped" "allowed skip" '[  SKIPPED ] PropertyXml.Floats (1 ms)\n'
check 5 "Other.Case was skipped" "" '[  SKIPPED ] Other.Case (1 ms)\n[  FAILED  ] A.B\n' 5

[ "$failures" -eq 0 ]
