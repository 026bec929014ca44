#!/usr/bin/env bash
# Sourced by the Wine helpers: makes the project's Wine prefix once and reuses it.
#   LUMIVARTA_WINEPREFIX  where the prefix lives (default: ~/.cache/lumivarta-wine)
# The prefix gets:
#   - no window frames from the X11 driver (the program draws its own frames),
#   - CJK glyphs for Tahoma and the dialog fonts through FontLink, as Windows
#     links them, and SimSun replaced by the installed CJK font.

_lv_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${LUMIVARTA_WINEPREFIX:-$HOME/.cache/lumivarta-wine}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers on a first start: the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

lumivarta_wine_prefix() {
  local reg="$_lv_tools/wine-settings.reg"
  local stamp
  stamp="$WINEPREFIX/.lumivarta-$(sha256sum "$reg" | cut -c1-16)"
  [ -f "$stamp" ] && return 0
  echo "[wine] preparing the Wine prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
  wineserver -w
  rm -f "$WINEPREFIX"/.lumivarta-*
  touch "$stamp"
}
