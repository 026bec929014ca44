#!/usr/bin/env bash
# preview-bench.sh BUILD [FOLDER]: the preview's decoding against the ffmpeg
# command line, side by side in one run.
#
# Makes FOLDER/preview-720p.mp4 (default FOLDER: BUILD/bench-preview), 12 s of
# 1280x720 H.264 at 25 fps, then
#   - plays its first 10 s in real time with BUILD/bin/PreviewBench.exe under
#     Wine (the push source into the plain video renderer): CPU s per s of
#     playback, and the CPU of each of its threads;
#   - decodes the same 10 s with the host's ffmpeg (-f null, -benchmark): its
#     CPU s (user + system) per s of video;
# and prints both and their ratio (goal: at most 1.5), and the playback's wall
# time (10 s: it kept real time). Needs DISPLAY (tools/xvfb.sh) and the
# project's Wine prefix (tools/wine-prefix.sh).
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

reference=$(ffmpeg -nostdin -hide_banner -benchmark -i "$file" -t 10 -an -f null - 2>&1 |
  sed -n 's/.*utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' | tail -1)
ref_cpu=$(echo "$reference" | awk '{ print $1 + $2 }')
output=$("$here/../tools/wine-run" "$build/bin/PreviewBench.exe" "$(winepath -w "$file" 2>/dev/null)" 10 2>/dev/null)
preview=$(echo "$output" | grep '^preview:')
echo "$output"
echo "ffmpeg -f null: $ref_cpu CPU s for 10 s of video, $(awk -v c="$ref_cpu" 'BEGIN { printf "%.3f", c / 10 }') CPU s per s"
echo "$preview" | awk -v r="$ref_cpu" '{ printf "ratio (preview / ffmpeg): %.2f (goal <= 1.5)\n", $(NF-4) / (r / 10) }'
