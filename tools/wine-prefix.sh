#!/usr/bin/env bash
# Sourced by the Wine helpers: makes the project's Wine prefix once and reuses it.
#   LUMIVARTA_WINEPREFIX  where the prefix lives (default: ~/.cache/lumivarta-wine)
# The prefix gets:
#   - no window frames from the X11 driver (the program draws its own frames),
#   - windows placed and sized by Wine itself, not left to a window manager:
#     a virtual display has none, and without one a maximized window would
#     keep the size it was created with on the screen,
#   - Wine's own fonts, which this Wine build does not find by itself,
#   - CJK glyphs for Tahoma and the dialog fonts through FontLink, as Windows
#     links them, and SimSun replaced by the installed CJK font,
#   - Webdings replaced by Marlett: Wine's Webdings has only the digits, not
#     the close symbol "r" of the window commands; Marlett has the same four
#     window symbols ("0", "1", "2", "r") at the same characters.

_lv_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${LUMIVARTA_WINEPREFIX:-$HOME/.cache/lumivarta-wine}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers on a first start: the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# The font that has the Chinese glyphs, as FontLink names it: file,face.
_lv_cjk_link="wqy-microhei.ttc,WenQuanYi Micro Hei"
_lv_cjk_face="WenQuanYi Micro Hei"

lumivarta_wine_settings() {
  local key
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
  for key in SimSun NSimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$key" /t REG_SZ /d "$_lv_cjk_face" /f
  done
  # Wine looks a bold face's links up under its full name.
  for key in Tahoma "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$key" /t REG_MULTI_SZ /d "$_lv_cjk_link" /f
  done
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Webdings /t REG_SZ /d Marlett /f
}

lumivarta_wine_prefix() {
  local stamp
  stamp="$WINEPREFIX/.lumivarta-$(sha256sum "$_lv_tools/wine-prefix.sh" | cut -c1-16)"
  [ -f "$stamp" ] && return 0
  echo "[wine] preparing the Wine prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  # A server an earlier session left running for the prefix (started to stay)
  # would keep the wait at the end from ever returning.
  wineserver -k 2>/dev/null || true
  wineboot -i >/dev/null 2>&1 || true
  # Wine's own fonts (Tahoma, Marlett for the caption buttons) are installed by
  # Debian where this build of Wine does not look; the prefix's Fonts folder
  # is read by every build.
  local font
  for font in /usr/share/wine/fonts/*.ttf; do
    [ -e "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  # A font that is there is never replaced.
  rm -f "$WINEPREFIX/drive_c/windows/Fonts/webdings.ttf"
  lumivarta_wine_settings >/dev/null 2>&1
  wineserver -w
  rm -f "$WINEPREFIX"/.lumivarta-*
  touch "$stamp"
}

# Keeps one wine server and Wine's own services (desktop, devices, RPC) running
# for a series of runs, started apart from the caller's output: a service that
# inherited a test's output would keep the test runner waiting for its end.
lumivarta_wine_session() {
  lumivarta_wine_prefix
  wineserver -p 2>/dev/null || true  # one may be running already: it serves as well
  wine wineboot </dev/null >/dev/null 2>&1
}

lumivarta_wine_session_end() {
  wineserver -k 2>/dev/null || true
}
