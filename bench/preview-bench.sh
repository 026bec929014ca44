#!/usr/bin/env bash
# preview-bench.sh BUILD [FOLDER]: the preview's decoding against the ffmpeg
# command line, side by side in one run.
#
# Makes FOLDER/preview-720p.mp4 (default FOLDER: BUILD/bench-preview), 12 s of
# 1280x720 H.264 at 25 fps, then
#   - plays its first 10 s in real time with BUILD/bin/PreviewBench.exe under
#     Wine (the push source into the plain video renderer): CPU s per s of
#     playback once the source's read-ahead is queued, the CPU of each of
#     its threads, and apart the cost of queueing the read-ahead at the
#     start and after a seek;
#   - decodes the same 10 s with the host's ffmpeg (-f null, -benchmark): its
#     CPU s (user + system, all its threads) per s of video, the median of
#     three runs, as the goal's reference (ffmpeg's own choice of decoder
#     threads); and, for comparison only, with one decoder thread and the
#     pictures converted to BGRA, as the preview decodes them for a renderer
#     that takes RGB;
# and prints both and their ratio (goal: at most 1.5), and the playback's wall
# time (10 s: it kept real time). The CPU that Wine's server and the X server
# spend meanwhile is outside the process and outside the ratio (ffmpeg -f
# null shows nothing); it is printed beside it where the two can be found.
# Needs DISPLAY (tools/xvfb.sh) and the project's Wine prefix
# (tools/wine-prefix.sh).
set -euo pipefail
build=$1
dir=${2:-$build/bench-preview}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
file=$dir/preview-720p.mp4
if [ ! -f "$file" ]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=12 \
    -c:v libx264 -preset medium -crf 23 -pix_fmt yuv420p "$file"
fi

# ffmpeg's user + system CPU seconds for the first 10 s (arguments before
# and after the input), the median of three runs.
ffmpeg_cpu() {
  for _ in 1 2 3; do
    ffmpeg -nostdin -hide_banner -benchmark $1 -i "$file" -t 10 -an $2 -f null - 2>&1 |
      sed -n 's/.*utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' | tail -1 | awk '{ print $1 + $2 }'
  done | sort -n | sed -n 2p
}
# CPU ticks (user + system) of a process, 0 when there is none.
ticks() { [ -n "$1" ] && awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
ref_cpu=$(ffmpeg_cpu "" "")
one_cpu=$(ffmpeg_cpu "-threads 1" "-sws_flags bicubic -pix_fmt bgra")
# Wine's server of this prefix, and the X server listening on DISPLAY.
. "$here/../tools/wine-prefix.sh"
server=$(for p in $(pgrep -x wineserver64 || pgrep -x wineserver || true); do
  { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"; done | head -1 || true)
display=$(ss -xlp 2>/dev/null | grep -F "/tmp/.X11-unix/X${DISPLAY#:} " | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2 || true)
server_before=$(ticks "$server") display_before=$(ticks "$display")
output=$("$here/../tools/wine-run" "$build/bin/PreviewBench.exe" "$(winepath -w "$file" 2>/dev/null)" 10 2>/dev/null)
hz=$(getconf CLK_TCK)
preview=$(echo "$output" | grep '^preview:')
echo "$output"
# Seconds of CPU of a process since the ticks given, "?" without the process.
since() { [ -n "$1" ] && awk -v t=$(($(ticks "$1") - $2)) -v h="$hz" 'BEGIN { printf "%.2f", t / h }' || echo "?"; }
echo "outside the process, during the run: wine server $(since "$server" "$server_before") CPU s," \
  "X server $(since "$display" "$display_before") CPU s"
echo "ffmpeg -f null: $ref_cpu CPU s for 10 s of video, $(awk -v c="$ref_cpu" 'BEGIN { printf "%.3f", c / 10 }') CPU s per s"
echo "ffmpeg -threads 1 to BGRA (comparison only): $one_cpu CPU s for 10 s of video"
echo "$preview" | awk -v r="$ref_cpu" '{ printf "ratio (preview / ffmpeg): %.2f (goal <= 1.5)\n", $(NF-4) / (r / 10) }'
