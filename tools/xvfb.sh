#!/usr/bin/env bash
# Sourced: starts a virtual display when none is set; the caller stops it
# (lumivarta_stop_xvfb) when it is done.
if [ -z "${DISPLAY:-}" ]; then
  _lv_fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1600x24 -nolisten tcp 3>"$_lv_fd_file" >/dev/null 2>&1 &
  _lv_xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$_lv_fd_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$_lv_fd_file" ]; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$_lv_fd_file")"
  rm -f "$_lv_fd_file"
  echo "[xvfb] virtual display $DISPLAY" >&2
fi

lumivarta_stop_xvfb() {
  [ -n "${_lv_xvfb_pid:-}" ] && kill "$_lv_xvfb_pid" 2>/dev/null || true
}
