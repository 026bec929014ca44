#!/usr/bin/env bash
# make-inputs.sh DIR: the small media files that the engine's tests read,
# made with the host's ffmpeg command into DIR.
#
#   clip.avi             2 s, 320x240, 25 fps, MPEG-4 video (test pattern) and
#                        MP3 stereo 44100 Hz (440 Hz sine)
#   clip.mp4             2 s, 640x360, 25 fps, H.264 and AAC stereo 44100 Hz;
#                        the index comes first (faststart), so the file opens
#                        from its first bytes
#   tone.wav             2 s, PCM signed 16-bit stereo 44100 Hz (1411200 bit/s)
#   tone.mp3             2 s, MP3 stereo 44100 Hz, audio only
#   测试 视频.avi        a copy of clip.avi under a Chinese name with a space
#   notmedia.txt         plain text, no media
#   truncated.mp4        the first third of clip.mp4's bytes: opens, then the
#                        data ends early
#   two-video.mkv        stream 0: video 320x240 25 fps 2 s; stream 1: video
#                        160x120 15 fps 1 s; stream 2: MP3 stereo 2 s
#   chapters.mkv         3 s, 320x240 MPEG-4 and MP3, chapters "One" (0-1 s),
#                        "Two" (1-2 s) and "Three" (2-3 s)
#   unknown-codec.avi    clip.avi with the video tagged "ZZZZ", which no
#                        decoder takes
#   subtitles.mkv        2 s, 160x120 MPEG-4 video and a SubRip stream of two
#                        lines, "First line" (0.2-0.8 s), "Second line" (1-1.5 s)
#   two-programs.ts      MPEG-TS, program 1: MPEG-2 video 320x240; program 2:
#                        MPEG-2 video 160x120 and MP2 stereo; 2 s each
#   late-audio.mkv       2 s of 160x120 video from 0 s and PCM stereo 44100 Hz
#                        from 0.5 s to 2.5 s
#   slow-audio.mkv       2 s of PCM stereo 44100 Hz whose timestamps run 10 %
#                        slow (they span 2.2 s)
#
# A file is made again only when it is missing or older than this script (or
# than the file it is made from); runs for several builds at once wait for
# each other. Every file is written under a temporary name
# and renamed when complete, so an interrupted run leaves nothing half made.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
script=${BASH_SOURCE[0]}
mkdir -p "$1"
# An absolute folder: the concat demuxer reads a list's names from the list's folder.
dir=$(cd "$1" && pwd)
# Builds side by side share the folder: one run makes what is missing while
# the others wait, and then find it made.
exec 9>"$dir/.making"
flock 9

ffmpeg_quiet() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# fresh FILE [SOURCE...]: FILE exists and is newer than this script and the sources.
fresh() {
  local file=$dir/$1 source
  shift
  [ -f "$file" ] && [ "$file" -nt "$script" ] || return 1
  for source in "$@"; do
    [ "$file" -nt "$dir/$source" ] || return 1
  done
}

# produce FILE COMMAND...: runs COMMAND with the temporary output path as its last
# argument. The temporary name keeps FILE's extension, which picks the format.
produce() {
  local name=$1 partial="$dir/.partial-$$-$1"
  shift
  rm -f "$partial"
  if ! "$@" "$partial"; then
    rm -f "$partial"
    echo "make-inputs.sh: could not make $name" >&2
    return 1
  fi
  mv -f "$partial" "$dir/$name"
}

pattern() { echo "testsrc=size=$1:rate=$2:duration=$3"; }
sine() { echo "sine=frequency=$1:sample_rate=44100:duration=$2"; }

make_clip_avi() {
  ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 2)" -f lavfi -i "$(sine 440 2)" \
    -ac 2 -c:v mpeg4 -q:v 5 -c:a libmp3lame -b:a 128k "$1"
}
make_clip_mp4() {
  ffmpeg_quiet -f lavfi -i "$(pattern 640x360 25 2)" -f lavfi -i "$(sine 660 2)" \
    -ac 2 -c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -c:a aac -b:a 128k \
    -movflags +faststart "$1"
}
make_tone_wav() { ffmpeg_quiet -f lavfi -i "$(sine 440 2)" -ac 2 -c:a pcm_s16le "$1"; }
make_tone_mp3() { ffmpeg_quiet -f lavfi -i "$(sine 440 2)" -ac 2 -c:a libmp3lame -b:a 128k "$1"; }
make_copy() { cp "$dir/$1" "$2"; }
make_text() { printf 'This is a plain text file, not a media file.\n' >"$1"; }
make_truncated() {
  local size
  size=$(stat -c %s "$dir/clip.mp4")
  head -c $((size / 3)) "$dir/clip.mp4" >"$1"
}
make_two_video() {
  ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 2)" -f lavfi -i "$(pattern 160x120 15 1)" \
    -f lavfi -i "$(sine 440 2)" -map 0 -map 1 -map 2 -ac 2 -c:v mpeg4 -q:v 5 -c:a libmp3lame "$1"
}
make_chapters() {
  local metadata="$dir/.chapters-$$.txt" rc=0
  printf '%s\n' ';FFMETADATA1' \
    '[CHAPTER]' 'TIMEBASE=1/1000' 'START=0' 'END=1000' 'title=One' \
    '[CHAPTER]' 'TIMEBASE=1/1000' 'START=1000' 'END=2000' 'title=Two' \
    '[CHAPTER]' 'TIMEBASE=1/1000' 'START=2000' 'END=3000' 'title=Three' >"$metadata"
  ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 3)" -f lavfi -i "$(sine 440 3)" -i "$metadata" \
    -map 0 -map 1 -map_chapters 2 -ac 2 -c:v mpeg4 -q:v 5 -c:a libmp3lame "$1" || rc=$?
  rm -f "$metadata"
  return $rc
}
make_unknown_codec() {
  ffmpeg_quiet -i "$dir/clip.avi" -c copy -tag:v ZZZZ -strict unofficial "$1"
}
# sizechange.ts: 2 s of MPEG-2 video in MPEG-TS, 320x240 for 1 s, then 160x120.
make_size_change() {
  local first="$dir/.size-a-$$.ts" second="$dir/.size-b-$$.ts" rc=0
  ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 1)" -c:v mpeg2video -q:v 4 "$first" &&
    ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 1)" -c:v mpeg2video -q:v 4 -output_ts_offset 1 "$second" &&
    cat "$first" "$second" >"$1" || rc=1
  rm -f "$first" "$second"
  return $rc
}

make_subtitles() {
  local srt="$dir/.subtitles-$$.srt" rc=0
  printf '%s\n' 1 '00:00:00,200 --> 00:00:00,800' 'First line' '' \
    2 '00:00:01,000 --> 00:00:01,500' 'Second line' '' >"$srt"
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 2)" -i "$srt" -map 0 -map 1 -c:v mpeg4 -q:v 5 -c:s srt "$1" || rc=$?
  rm -f "$srt"
  return $rc
}
make_two_programs() {
  ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 2)" -f lavfi -i "$(pattern 160x120 25 2)" -f lavfi -i "$(sine 440 2)" \
    -map 0 -map 1 -map 2 -ac 2 -c:v mpeg2video -q:v 4 -c:a mp2 \
    -program program_num=1:title=One:st=0 -program program_num=2:title=Two:st=1:st=2 "$1"
}
make_late_audio() {
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 2)" -itsoffset 0.5 -i "$dir/tone.wav" -map 0 -map 1 \
    -c:v mpeg4 -q:v 5 -c:a pcm_s16le "$1"
}
make_slow_audio() { ffmpeg_quiet -itsscale 1.1 -i "$dir/tone.wav" -c:a copy "$1"; }

fresh clip.avi || produce clip.avi make_clip_avi
fresh clip.mp4 || produce clip.mp4 make_clip_mp4
fresh tone.wav || produce tone.wav make_tone_wav
fresh tone.mp3 || produce tone.mp3 make_tone_mp3
fresh "测试 视频.avi" clip.avi || produce "测试 视频.avi" make_copy clip.avi
fresh notmedia.txt || produce notmedia.txt make_text
fresh truncated.mp4 clip.mp4 || produce truncated.mp4 make_truncated
fresh two-video.mkv || produce two-video.mkv make_two_video
fresh chapters.mkv || produce chapters.mkv make_chapters
fresh unknown-codec.avi clip.avi || produce unknown-codec.avi make_unknown_codec
fresh sizechange.ts || produce sizechange.ts make_size_change
fresh subtitles.mkv || produce subtitles.mkv make_subtitles
fresh two-programs.ts || produce two-programs.ts make_two_programs
fresh late-audio.mkv tone.wav || produce late-audio.mkv make_late_audio
fresh slow-audio.mkv tone.wav || produce slow-audio.mkv make_slow_audio

# ---- video filters
#   halves.avi           1 s, 160x120, 10 fps, MPEG-4 video only: the left half
#                        dark grey (0x303030), the right half light grey
#                        (0xC8C8C8)
#   logo.png             16x16, opaque pure red
make_halves() {
  ffmpeg_quiet -f lavfi -i "color=c=0x303030:s=80x120:r=10:d=1[a];color=c=0xC8C8C8:s=80x120:r=10:d=1[b];[a][b]hstack" \
    -c:v mpeg4 -q:v 2 "$1"
}
make_logo() { ffmpeg_quiet -f lavfi -i "color=c=red:s=16x16" -frames:v 1 "$1"; }
fresh halves.avi || produce halves.avi make_halves
fresh logo.png || produce logo.png make_logo

# ---- an NTSC frame rate, and audio that does not decode
#   clip-ntsc.mp4        1 s, 640x360, 30000/1001 fps, H.264 and AAC stereo
#                        44100 Hz
#   bad-audio.ts         MPEG-TS, 1.8 s: MPEG-2 video 160x120 at 10 fps, and MP3
#                        stereo of which every frame fails to decode ("big_values
#                        too big"); the ffmpeg command fails it, as more than
#                        two thirds of its frames fail to decode
#   bad-audio-50fps.ts   the same beside 50 fps video: most frames decode, but
#                        no audio frame does
make_clip_ntsc() {
  ffmpeg_quiet -f lavfi -i "$(pattern 640x360 30000/1001 1)" -f lavfi -i "$(sine 660 1)" \
    -ac 2 -c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -c:a aac -b:a 128k "$1"
}
# damage_mp3 < IN > OUT: the side information of every MPEG-1 Layer III frame
# becomes ones, which no decoder takes; frame headers stay, so the frames are
# still found.
damage_mp3() {
  perl -e '
    binmode STDIN; binmode STDOUT; local $/; my $d = <STDIN>;
    my @kbps = (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0);
    my @hz = (44100, 48000, 32000, 0);
    my $p = 0;
    while ($p + 10 <= length $d) {
      my $h = unpack("N", substr($d, $p, 4));
      my $size = (($h >> 21) & 0x7FF) == 0x7FF && $hz[($h >> 10) & 3]
        ? int(144000 * $kbps[($h >> 12) & 15] / $hz[($h >> 10) & 3]) + (($h >> 9) & 1) : 0;
      if ($size < 10) { $p++; next; }
      substr($d, $p + 4, 6) = "\xFF" x 6;
      $p += $size;
    }
    print $d;'
}
make_bad_audio() {
  local rate=$1 out=$2 mp3="$dir/.bad-audio-$$.mp3" rc=0
  ffmpeg_quiet -f lavfi -i "$(sine 440 1.8)" -ac 2 -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 \
    -f mp3 - | damage_mp3 >"$mp3" &&
    ffmpeg -nostdin -hide_banner -loglevel fatal -y -f lavfi -i "$(pattern 160x120 "$rate" 1.8)" -i "$mp3" \
      -map 0 -map 1 -c:v mpeg2video -q:v 4 -c:a copy "$out" || rc=1
  rm -f "$mp3"
  return $rc
}
make_bad_audio_10() {
  make_bad_audio 10 "$1" || return 1
  if ffmpeg -nostdin -loglevel fatal -i "$1" -f null -; then
    echo "make-inputs.sh: the ffmpeg command decodes bad-audio.ts" >&2
    return 1
  fi
}
make_bad_audio_50() { make_bad_audio 50 "$1"; }

fresh clip-ntsc.mp4 || produce clip-ntsc.mp4 make_clip_ntsc
fresh bad-audio.ts || produce bad-audio.ts make_bad_audio_10
fresh bad-audio-50fps.ts || produce bad-audio-50fps.ts make_bad_audio_50

# Streams that are not what their flags and the first probe make them seem:
#   preview-first.mp4    stream 0: a 160x120 preview at 5 fps, flagged as the
#                        default; stream 1: the 320x240 main video at 25 fps;
#                        2 s each, MPEG-4
#   empty-track.mp4      1 s of 320x240 H.264 at 25 fps, then a second video
#                        track without a single sample, whose pixel format the
#                        probe cannot find (its clock ticks 12800 times a second)
#   empty-track-first.mp4  the same two tracks, the empty one first and default
#   vfr.mp4              320x240 MPEG-4, 25 fps for 1 s, then every other
#                        picture: 37 pictures in 2 s at a base rate of 25
#   late-keyframe.ts     three MPEG-2 pictures of 320x240 cut from the middle of
#                        a group: a P picture without a sequence header, then the
#                        key picture with it, then a P picture; a probe that
#                        stops after the first picture learns no picture size
#   no-keyframe.ts       the tables and the first P picture of late-keyframe.ts
#                        alone: nothing in it decodes
make_preview_first() {
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 5 2)" -f lavfi -i "$(pattern 320x240 25 2)" -map 0 -map 1 \
    -c:v mpeg4 -q:v 5 -disposition:v:0 default -disposition:v:1 0 "$1"
}
# empty_track FIRST SECOND OUT: input 0 is the real picture, input 1 the empty one.
make_empty_track_of() {
  ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 1)" -f lavfi -i "$(pattern 320x240 25 0)" -map "$1" -map "$2" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -disposition:v:0 default -disposition:v:1 0 \
    -movflags +frag_keyframe+empty_moov+default_base_moof "$3"
}
make_empty_track() { make_empty_track_of 0 1 "$1"; }
make_empty_track_first() { make_empty_track_of 1 0 "$1"; }
make_vfr() {
  ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 2)" -vf "select='lt(t,1)+not(mod(n,2))'" -vsync vfr \
    -c:v mpeg4 -q:v 5 "$1"
}
# The cut keeps the tables at the head of the stream (the first 564 bytes) and
# the packets of pictures 11 to 13 (picture 12 is a key picture), found by
# their offsets.
make_late_keyframe() {
  local whole="$dir/.late-$$.ts" rc=0 offsets
  if ffmpeg_quiet -f lavfi -i "$(pattern 320x240 25 2)" -c:v mpeg2video -q:v 4 -g 12 -bf 0 "$whole"; then
    offsets=$(ffprobe -v error -select_streams v -show_entries packet=pos -of csv=p=0 "$whole" |
      awk -F, '$1 != "" { n++ } n == 12 && !a { a = $1 } n == 15 && !b { b = $1 } END { if (a && b) print a, b }')
    if [ -n "$offsets" ]; then
      set -- "$1" $offsets
      { head -c 564 "$whole" && head -c "$3" "$whole" | tail -c +$(($2 + 1)); } >"$1" || rc=1
    else
      rc=1
    fi
  else
    rc=1
  fi
  rm -f "$whole"
  return $rc
}
# The P picture is the first of the cut's packets (five of 188 bytes).
make_no_keyframe() { head -c $((564 + 5 * 188)) "$dir/late-keyframe.ts" >"$1"; }

fresh preview-first.mp4 || produce preview-first.mp4 make_preview_first
fresh empty-track.mp4 || produce empty-track.mp4 make_empty_track
fresh empty-track-first.mp4 || produce empty-track-first.mp4 make_empty_track_first
fresh vfr.mp4 || produce vfr.mp4 make_vfr
fresh late-keyframe.ts || produce late-keyframe.ts make_late_keyframe
fresh no-keyframe.ts late-keyframe.ts || produce no-keyframe.ts make_no_keyframe

# ten.mkv: 10 s of 160x120 MPEG-4 at 25 fps with a key picture every 0.4 s,
# and MP3 stereo 44100 Hz: the preview's looping and seeking.
make_ten() {
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 10)" -f lavfi -i "$(sine 440 10)" \
    -ac 2 -c:v mpeg4 -q:v 5 -g 10 -c:a libmp3lame -b:a 64k "$1"
}
fresh ten.mkv || produce ten.mkv make_ten

# dvd-subtitle.mpg: 2 s of black 352x240 MPEG-2 at 29.97 fps in a DVD program
# stream with one DVD bitmap subtitle (spumux of the installed dvdauthor): a
# white 64 x 32 box at (100, 200), shown from 0.5 s to 1 s of the video. The
# short mux delay puts the subtitle's packet among the video packets of its
# time, ahead of the pictures it is drawn on.
make_dvd_subtitle() {
  local work="$dir/.dvd-subtitle-$$" rc=0
  mkdir -p "$work"
  ffmpeg_quiet -f lavfi -i "color=c=black:size=352x240:rate=30000/1001:duration=2" -target ntsc-dvd -s 352x240 -an \
    -muxdelay 0.1 -muxpreload 0.1 "$work/movie.mpg" &&
    ffmpeg_quiet -f lavfi -i "color=c=white:size=64x32" -frames:v 1 -pix_fmt rgba "$work/box.png" &&
    printf '%s\n' '<subpictures><stream>' \
      "<spu start=\"00:00:00.50\" end=\"00:00:01.00\" image=\"$work/box.png\" xoffset=\"100\" yoffset=\"200\" />" \
      '</stream></subpictures>' >"$work/spu.xml" &&
    spumux -s 0 "$work/spu.xml" <"$work/movie.mpg" >"$1" 2>"$work/spumux.log" || {
    cat "$work/spumux.log" >&2 2>/dev/null
    rc=1
  }
  rm -rf "$work"
  return $rc
}
fresh dvd-subtitle.mpg || produce dvd-subtitle.mpg make_dvd_subtitle

# fields-bottom-first.ts, fields-top-first.ts: 0.4 s of 64x64 interlaced
# MPEG-2 at 25 fps (field pictures' DCT and motion) whose even lines are
# white (Y 235) and odd lines black (Y 16), the bottom or the top field first.
make_fields() {
  ffmpeg_quiet -f lavfi \
    -i "color=c=white:s=64x64:r=25:d=0.4,format=yuv420p,geq=lum='if(mod(Y\,2)\,16\,235)':cb=128:cr=128" \
    -c:v mpeg2video -q:v 1 -flags +ilme+ildct -top "$1" -alternate_scan 1 "$2"
}
make_fields_bottom_first() { make_fields 0 "$1"; }
make_fields_top_first() { make_fields 1 "$1"; }
fresh fields-bottom-first.ts || produce fields-bottom-first.ts make_fields_bottom_first
fresh fields-top-first.ts || produce fields-top-first.ts make_fields_top_first

# layout-change.ts: AC-3 audio only, as a TV recording at a programme break:
# 1 s of 5.1 at 48000 Hz, then 1 s of stereo at 32000 Hz (440 Hz sine), the
# two pieces joined with the concat demuxer without decoding.
make_layout_change() {
  local first="$dir/.layout-a-$$.ts" second="$dir/.layout-b-$$.ts" list="$dir/.layout-$$.txt" rc=0
  ffmpeg_quiet -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" \
    -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -c:a ac3 -f mpegts "$first" &&
    ffmpeg_quiet -f lavfi -i "sine=frequency=440:sample_rate=32000:duration=1" -ac 2 -c:a ac3 -f mpegts "$second" &&
    printf "file '%s'\nfile '%s'\n" "$first" "$second" >"$list" &&
    ffmpeg_quiet -f concat -safe 0 -i "$list" -c copy -f mpegts "$1" || rc=1
  rm -f "$first" "$second" "$list"
  return $rc
}
fresh layout-change.ts || produce layout-change.ts make_layout_change

# ---- stream timing
#   short-audio.mkv      6 s of 160x120 MPEG-4 at 25 fps and only 2 s of MP3
#                        stereo 44100 Hz (from 0 s)
#   late-clicks.ts       MPEG-TS: 3 s of 160x120 MPEG-2 video, and MP2 stereo
#                        whose clicks (5 ms pulses, one a second) start 0.3 s
#                        after the video
#   gap-clicks.ts        two 2 s clips of such video and clicks (from 0 s)
#                        joined, the second's timestamps 4 s on: a 2 s gap
#   early-cue.mkv        2 s of 160x120 MPEG-4 and PCM clicks, both from
#                        0.7 s, and a SubRip line from 0 s
#   silent-pid.ts        MPEG-TS: 2 s of 160x120 MPEG-2 video, and an audio
#                        stream (MP2) that carries no packet
clicks() { echo "aevalsrc=exprs='if(lt(mod(t\\,1)\\,0.005)\\,0.8\\,0)':s=44100:d=$1"; }
make_short_audio() {
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 6)" -f lavfi -i "$(sine 440 2)" \
    -ac 2 -c:v mpeg4 -q:v 5 -c:a libmp3lame -b:a 64k "$1"
}
make_late_clicks() {
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 3)" -f lavfi -itsoffset 0.3 -i "$(clicks 3)" -map 0 -map 1 \
    -ac 2 -c:v mpeg2video -q:v 5 -c:a mp2 -b:a 128k "$1"
}
make_gap_clicks() {
  local first="$dir/.gap-first-$$.ts" second="$dir/.gap-second-$$.ts" rc=0
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 2)" -f lavfi -i "$(clicks 2)" \
    -ac 2 -c:v mpeg2video -q:v 5 -c:a mp2 -b:a 128k "$first" &&
    ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 2)" -f lavfi -i "$(clicks 2)" \
      -ac 2 -c:v mpeg2video -q:v 5 -c:a mp2 -b:a 128k -output_ts_offset 4 "$second" &&
    cat "$first" "$second" >"$1" || rc=1
  rm -f "$first" "$second"
  return $rc
}
make_early_cue() {
  local cue="$dir/.early-cue-$$.srt" rc=0
  printf '1\n00:00:00,000 --> 00:00:00,500\nCue\n' >"$cue"
  ffmpeg_quiet -itsoffset 0.7 -f lavfi -i "$(pattern 160x120 25 2)" -itsoffset 0.7 -f lavfi -i "$(clicks 2)" \
    -i "$cue" -map 0 -map 1 -map 2 -ac 2 -c:v mpeg4 -q:v 5 -c:a pcm_s16le -c:s srt "$1" || rc=1
  rm -f "$cue"
  return $rc
}
make_silent_pid() {
  ffmpeg_quiet -f lavfi -i "$(pattern 160x120 25 2)" -f lavfi -i "aevalsrc=0:s=44100:d=0" -map 0 -map 1 \
    -c:v mpeg2video -q:v 5 -c:a mp2 "$1"
}
fresh short-audio.mkv || produce short-audio.mkv make_short_audio
fresh silent-pid.ts || produce silent-pid.ts make_silent_pid
fresh late-clicks.ts || produce late-clicks.ts make_late_clicks
fresh gap-clicks.ts || produce gap-clicks.ts make_gap_clicks
fresh early-cue.mkv || produce early-cue.mkv make_early_cue

# two-audio.mkv: 2 s of audio in two streams, stream 0 PCM stereo 44100 Hz
# (440 Hz sine), stream 1 PCM mono 22050 Hz (660 Hz sine): a switch of the
# audio stream changes the format the preview delivers.
make_two_audio() {
  ffmpeg_quiet -f lavfi -i "$(sine 440 2)" -f lavfi -i "sine=frequency=660:sample_rate=22050:duration=2" \
    -map 0 -map 1 -ac:a:0 2 -ac:a:1 1 -c:a pcm_s16le "$1"
}
fresh two-audio.mkv || produce two-audio.mkv make_two_audio
