#!/usr/bin/env bash
# Sourced by tools/deps.sh and tools/build-deps.sh: apt-get as root, waiting
# out the package manager's locks rather than failing on them. On a fresh
# machine the system's own updates often hold the locks for minutes after
# boot, and a second apt-get run beside ours holds them while it works.
#
# apt-get waits for the dpkg lock by itself when told to (DPkg::Lock::Timeout),
# but not for the package lists' lock of "apt-get update" nor the archive
# cache's: on those it fails at once with "Could not get lock". Such a failure
# is tried again every few seconds until the wait has lasted
# LUMIVARTA_APT_LOCK_WAIT seconds (default 1200), then it ends with a message
# that names the lock and the process that holds it.
#   LUMIVARTA_APT_LOCK_POLL  seconds between tries (default 5)

lv_as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# lv_apt_lock_error FILE: the "could not get lock" line of an apt-get run's
# error output, or nothing when its failure was of another kind.
lv_apt_lock_error() {
  grep -m1 -E 'Could not get lock|Unable to (acquire|lock)|is another process using it' "$1" || true
}

# lv_apt_get ARGS...: apt-get ARGS as root (noninteractive), its output as
# apt-get's own; waits while another process holds a lock it needs.
lv_apt_get() {
  local wait=${LUMIVARTA_APT_LOCK_WAIT:-1200} poll=${LUMIVARTA_APT_LOCK_POLL:-5}
  local start=$SECONDS errors status lock announced=0
  errors=$(mktemp)
  while :; do
    status=0
    lv_as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$wait" "$@" 2>"$errors" ||
      status=$?
    lock=$(lv_apt_lock_error "$errors")
    if [ "$status" = 0 ] || [ -z "$lock" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    if [ $((SECONDS - start)) -ge "$wait" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      printf '[deps] the package manager stayed busy for %d s: %s\n' "$((SECONDS - start))" "${lock#E: }" >&2
      printf '[deps] "apt-get %s" could not run; run this again once that process has finished\n' "$*" >&2
      return "$status"
    fi
    if [ "$announced" = 0 ]; then
      printf '[deps] the package manager is busy (%s); waiting up to %d s for it\n' "${lock#E: }" "$wait" >&2
      announced=1
    fi
    sleep "$poll"
  done
}
