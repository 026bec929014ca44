#!/usr/bin/env bash
# make-dvd.sh DIR [SECONDS]: a small NTSC video DVD folder DIR (DIR/VIDEO_TS),
# made with the host's ffmpeg and dvdauthor.
#
#   title 1   two chapters of about SECONDS/2 each (default 4 s in all, 2.002 s
#             each, 60 pictures at 29.97 per second): chapter 1
#             red, chapter 2 blue; 720x480 MPEG-2, AC-3 stereo 48 kHz
#   title 2   one chapter, 2 s, green
#
# The pictures are flat colours, so that a test can tell from one decoded
# frame which chapter it came from; with SECONDS above 10 (the benchmark's
# disc) they are moving test patterns instead, which cost an encoder more.
# DIR/.windows-label holds the volume label "LVDVD" that Wine shows for a
# drive mapped onto DIR.
#
# Each title has a title set of its own, so title 1 is exactly the files
# VTS_01_*.VOB. The disc is made again only when it is missing or older than this script;
# it is built beside DIR and renamed when complete.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [SECONDS]" >&2
  exit 2
fi
dir=$1
seconds=${2:-4}
script=${BASH_SOURCE[0]}
stamp=$dir/.made-$seconds

# Builds side by side share the disc: one run makes it while the others wait,
# and then find it made.
mkdir -p "$(dirname "$dir")"
exec 9>"$dir.making"
flock 9
if [ -f "$stamp" ] && [ "$stamp" -nt "$script" ]; then exit 0; fi

work="$dir.partial-$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# A chapter is a whole number of groups of 15 pictures (closed, no B
# pictures), so that its mark falls exactly where its picture begins.
frames=$(awk "BEGIN { print int($seconds / 2 * 30000 / 1001 / 15 + 0.5) * 15 }")
half=$(awk "BEGIN { printf \"%.4f\", $frames * 1001 / 30000 }")
ffmpeg_quiet() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

picture() { # COLOUR DURATION
  if [ "$seconds" -gt 10 ]; then
    echo "testsrc2=size=720x480:rate=30000/1001:duration=$2,hue=h=$([ "$1" = red ] && echo 0 || echo 120)"
  else
    echo "color=c=$1:size=720x480:rate=30000/1001:duration=$2"
  fi
}

# Title 1: both chapters in one program stream.
ffmpeg_quiet -f lavfi -i "$(picture red "$half")" -f lavfi -i "$(picture blue "$half")" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
  -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" -map 2:a -ac 2 \
  -target ntsc-dvd -g 15 -bf 0 -flags +cgop -sc_threshold 1000000000 "$work/title1.mpg"
ffmpeg_quiet -f lavfi -i "$(picture green 2)" -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=2" \
  -map 0:v -map 1:a -ac 2 -target ntsc-dvd -g 15 -bf 0 -flags +cgop -sc_threshold 1000000000 "$work/title2.mpg"

cat >"$work/dvd.xml" <<EOF
<dvdauthor dest="$work/disc">
  <vmgm />
  <titleset>
    <titles>
      <video format="ntsc" aspect="4:3" />
      <pgc><vob file="$work/title1.mpg" chapters="0,$half" /></pgc>
    </titles>
  </titleset>
  <titleset>
    <titles>
      <video format="ntsc" aspect="4:3" />
      <pgc><vob file="$work/title2.mpg" chapters="0" /></pgc>
    </titles>
  </titleset>
</dvdauthor>
EOF
VIDEO_FORMAT=NTSC dvdauthor -x "$work/dvd.xml" >"$work/dvdauthor.log" 2>&1 || {
  cat "$work/dvdauthor.log" >&2
  exit 1
}
printf 'LVDVD\n' >"$work/disc/.windows-label"
rm -rf "$dir"
mv "$work/disc" "$dir"
touch "$dir/.made-$seconds"
