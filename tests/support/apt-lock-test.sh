#!/usr/bin/env bash
# tools/apt.sh against a stand-in apt-get that finds a lock held the first
# times it runs: the run waits and then succeeds; a lock held for longer than
# the wait ends with a message naming it; a failure of another kind ends at
# once with apt-get's own status and message.
set -u
tools=$(cd "$(dirname "$0")/../.." && pwd)/tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in: fails with a lock message while $work/held counts down, then
# exits with $work/status (printing "other failure" when that is not 0).
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'EOS'
#!/usr/bin/env bash
held=$(cat "$WORK/held")
echo "$*" >>"$WORK/calls"
if [ "$held" -gt 0 ]; then
  echo $((held - 1)) >"$WORK/held"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
  exit 100
fi
status=$(cat "$WORK/status")
[ "$status" = 0 ] || echo "E: other failure" >&2
exit "$status"
EOS
chmod +x "$work/bin/apt-get"

# check NAME HELD STATUS WAIT EXPECTED-STATUS EXPECTED-CALLS WANTED-TEXT
check() {
  local name=$1 out status calls
  echo "$2" >"$work/held"; echo "$3" >"$work/status"; rm -f "$work/calls"
  out=$(WORK=$work PATH="$work/bin:$PATH" LUMIVARTA_APT_LOCK_WAIT=$4 LUMIVARTA_APT_LOCK_POLL=0.1 bash -c '
    . "$1/apt.sh"; lv_as_root() { "$@"; }; lv_apt_get update -qq' _ "$tools" 2>&1)
  status=$?
  calls=$(wc -l <"$work/calls")
  if [ "$status" != "$5" ] || { [ "$6" != any ] && [ "$calls" != "$6" ]; } || ! grep -qF -- "$7" <<<"$out"; then
    echo "FAILED $name: exit $status (wanted $5), $calls calls (wanted $6); output:"; echo "$out"
    failures=$((failures + 1))
  fi
}

check "free lock" 0 0 60 0 1 ""
check "lock held a while" 3 0 60 0 4 "the package manager is busy (Could not get lock /var/lib/apt/lists/lock. It is held by process 4242"
check "lock held too long" 1000 0 1 100 any "the package manager stayed busy for"
check "another failure" 0 7 60 7 1 "E: other failure"

# The wait passes the dpkg lock's own timeout on to apt-get.
echo 0 >"$work/held"; echo 0 >"$work/status"; rm -f "$work/calls"
WORK=$work PATH="$work/bin:$PATH" LUMIVARTA_APT_LOCK_WAIT=77 bash -c '
  . "$1/apt.sh"; lv_as_root() { "$@"; }; lv_apt_get install -y x' _ "$tools"
grep -qx -- "-o DPkg::Lock::Timeout=77 install -y x" "$work/calls" || {
  echo "FAILED: apt-get was called as: $(cat "$work/calls")"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
