#!/usr/bin/env bash
# wine-dvd-drive.sh MEDIADIR LETTER BADLETTER: shows, in the Wine prefix of
# tools/wine-prefix.sh (LUMIVARTA_WINEPREFIX), the test disc MEDIADIR/dvd
# (tests/media/make-dvd.sh) as the CD-ROM drive LETTER, and as the CD-ROM
# drive BADLETTER a folder MEDIADIR/notdvd with the label "BROKEN" whose
# VIDEO_TS.IFO is no DVD's. Wine takes a drive's label from the file
# ".windows-label" in its root, and its type from HKLM\Software\Wine\Drives,
# which it reads when its server starts: a change restarts the server.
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

. "$here/../../tools/wine-prefix.sh"
lumivarta_wine_prefix

want="$letter:=$media/dvd $bad:=$media/notdvd"
stamp="$WINEPREFIX/.lumivarta-dvd-drives"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] &&
  [ "$(readlink "$WINEPREFIX/dosdevices/$letter:")" = "$media/dvd" ] &&
  [ "$(readlink "$WINEPREFIX/dosdevices/$bad:")" = "$media/notdvd" ]; then
  exit 0
fi
ln -sfn "$media/dvd" "$WINEPREFIX/dosdevices/$letter:"
ln -sfn "$media/notdvd" "$WINEPREFIX/dosdevices/$bad:"
for drive in "$letter" "$bad"; do
  wine reg add 'HKLM\Software\Wine\Drives' /v "$drive:" /t REG_SZ /d cdrom /f >/dev/null 2>&1
done
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
echo "$want" >"$stamp"
