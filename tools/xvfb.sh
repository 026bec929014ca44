#!/usr/bin/env bash
# Sourced: starts a virtual display when none is set; the caller stops it
# (lumivarta_stop_xvfb) when it is done. With LUMIVARTA_XVFB_FUNCTIONS set it
# only defines lumivarta_new_display.

# lumivarta_new_display NAME PID: starts a virtual display and sets the
# variable NAME to its name and the variable PID to its server's process
# (its own variables start with _lv_nd_, so that it can set any other).
lumivarta_new_display() {
  local _lv_nd_fd _lv_nd_pid
  _lv_nd_fd=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1600x24 -nolisten tcp 3>"$_lv_nd_fd" >/dev/null 2>&1 &
  _lv_nd_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$_lv_nd_fd" ] && break
    sleep 0.1
  done
  if [ ! -s "$_lv_nd_fd" ]; then
    rm -f "$_lv_nd_fd"
    echo "Xvfb did not start" >&2
    return 1
  fi
  printf -v "$1" ':%s' "$(head -n1 "$_lv_nd_fd")"
  printf -v "$2" '%s' "$_lv_nd_pid"
  rm -f "$_lv_nd_fd"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${LUMIVARTA_XVFB_FUNCTIONS:-}" ]; then
  lumivarta_new_display DISPLAY _lv_xvfb_pid || exit 1
  export DISPLAY
  echo "[xvfb] virtual display $DISPLAY" >&2
fi

lumivarta_stop_xvfb() {
  [ -n "${_lv_xvfb_pid:-}" ] && kill "$_lv_xvfb_pid" 2>/dev/null || true
}
