#!/usr/bin/env bash
# wine-dvd-drive.sh MEDIADIR LETTER BADLETTER: shows, in the Wine prefix of
# tools/wine-prefix.sh (LUMIVARTA_WINEPREFIX), the test disc MEDIADIR/dvd
# (tests/media/make-dvd.sh) as the CD-ROM drive LETTER, and as the CD-ROM
# drive BADLETTER a folder MEDIADIR/notdvd with the label "BROKEN" whose
# VIDEO_TS.IFO is no DVD's. Wine takes a drive's label from the file
# ".windows-label" in its root, and its type from HKLM\Software\Wine\Drives,
# both of which it reads when its server starts: the server is restarted.
# When the tests run side by side (tools/wine-slots.sh), every place's prefix
# gets the drives.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 MEDIADIR LETTER BADLETTER" >&2
  exit 2
fi
media=$(cd "$1" && pwd)
letter=$2
bad=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

mkdir -p "$media/notdvd/VIDEO_TS"
printf 'This is not the information file of a video DVD.\n' >"$media/notdvd/VIDEO_TS/VIDEO_TS.IFO"
printf 'BROKEN\n' >"$media/notdvd/.windows-label"

# show_drives: in the prefix of LUMIVARTA_WINEPREFIX.
show_drives() {
  . "$here/../../tools/wine-prefix.sh"
  lumivarta_wine_prefix
  ln -sfn "$media/dvd" "$WINEPREFIX/dosdevices/$letter:"
  ln -sfn "$media/notdvd" "$WINEPREFIX/dosdevices/$bad:"
  for drive in "$letter" "$bad"; do
    wine reg add 'HKLM\Software\Wine\Drives' /v "$drive:" /t REG_SZ /d cdrom /f >/dev/null 2>&1
  done
  # Always restart: a running server keeps the labels it read when it started,
  # and the disc folders (with their labels) are made anew by every test run.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

if [ -n "${LUMIVARTA_WINE_SLOTS_DIR:-}" ]; then
  for place in "$LUMIVARTA_WINE_SLOTS_DIR"/*.env; do
    (. "$place" && show_drives)
  done
else
  show_drives
fi
