#!/usr/bin/env bash
# Sourced after tools/wine-prefix.sh: several places in which Windows test
# programs run side by side, each a virtual display of its own with a copy of
# the project's Wine prefix (and so a Wine server of its own). Programs that
# share one server share one desktop: the foreground window, the focus and
# the mouse capture of one would be taken by the other. Most of the Windows
# tests wait (for messages, timers, Wine's server and the display) rather
# than compute, so a few of them side by side finish sooner on any machine.
#
#   lumivarta_wine_slots_start N DIR   prepares N places and writes into DIR
#                                      one "<id>.env" a place (its DISPLAY and
#                                      LUMIVARTA_WINEPREFIX) and "resources.json",
#                                      the resource file ctest takes with
#                                      --resource-spec-file (resource "wine").
#   lumivarta_wine_slots_end           stops their servers and displays.
#
# ctest gives each test that asks for the resource "wine" (cmake/Testing.cmake)
# one place, which tools/wine-run reads from CTEST_RESOURCE_GROUP_0_WINE.

_lv_slot_xvfb_pids=()
_lv_slot_prefixes=()

LUMIVARTA_XVFB_FUNCTIONS=1 . "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# _lv_slot_display VAR: starts a virtual display and sets VAR to its name.
_lv_slot_display() {
  local slot_pid
  lumivarta_new_display "$1" slot_pid || return 1
  _lv_slot_xvfb_pids+=("$slot_pid")
}

lumivarta_wine_slots_start() {
  local count=$1 dir=$2 slot display prefix base stamp ids=""
  base=$WINEPREFIX
  mkdir -p "$dir"
  lumivarta_wine_prefix
  # The prefix is copied with no server writing to it.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  for slot in $(seq 0 $((count - 1))); do
    _lv_slot_display display || return 1
    # The first place is the prefix itself; the others are copies of it,
    # made anew when the prefix was made anew (its stamp file differs).
    prefix=$base
    if [ "$slot" -gt 0 ]; then
      prefix="$base-slot$slot"
      stamp=$(cd "$base" && ls -d .lumivarta-* 2>/dev/null | head -n1)
      if [ -z "$stamp" ] || [ ! -f "$prefix/$stamp" ]; then
        rm -rf "$prefix"
        cp -a "$base" "$prefix"
      fi
    fi
    _lv_slot_prefixes+=("$prefix")
    printf 'export DISPLAY=%q LUMIVARTA_WINEPREFIX=%q\n' "$display" "$prefix" >"$dir/s$slot.env"
    (
      export DISPLAY=$display WINEPREFIX=$prefix
      wineserver -p 2>/dev/null || true
      wine wineboot </dev/null >/dev/null 2>&1
    )
    ids+="${ids:+, }{ \"id\": \"s$slot\" }"
  done
  printf '{ "version": { "major": 1, "minor": 0 },\n  "local": [ { "wine": [ %s ] } ] }\n' "$ids" \
    >"$dir/resources.json"
  export LUMIVARTA_WINE_SLOTS_DIR=$dir
}

lumivarta_wine_slots_end() {
  local prefix pid
  for prefix in "${_lv_slot_prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  for pid in "${_lv_slot_xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  _lv_slot_prefixes=()
  _lv_slot_xvfb_pids=()
}
