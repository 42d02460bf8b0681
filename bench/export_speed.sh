#!/bin/sh
# Export speed and peak memory of `saverpack export` against FFmpeg rendering the same
# slide sequence: SLIDES photos of 1920 x 1080 (JPEG, with grain), each SECONDS long after
# a crossfade (effect 115 at speed 8), one melody looping, H.264 (preset veryfast,
# quantizer 21, high profile) and AAC 192 kb/s at 30 frames a second. FFmpeg gets the same
# crossfades with `xfade` and the same encoder settings. Prints wall time, the multiple of
# real time, processor time and peak memory of each.
#
#   bench/export_speed.sh [BUILD_DIR] [SLIDES] [SECONDS]
#
# Needs ImageMagick's convert, gst-launch-1.0 and GNU time; FFmpeg is optional (its half
# is skipped with a message when it is not installed).
set -eu
. "$(dirname "$0")/common.sh"

build=${1:-build}
slides=${2:-20}
seconds=${3:-3}
speed=8
use_build "$build"
need_installed convert gst-launch-1.0 /usr/bin/time

make_work

i=1
slide_list=""
while [ "$i" -le "$slides" ]; do
  convert -seed "$i" -size 1920x1080 "gradient:#$(printf '%02x' $((i * 12 % 256)))5080-#d0a060" \
    -attenuate 0.3 +noise Gaussian -quality 90 "$work/p$i.jpg"
  slide_list="$slide_list${slide_list:+,}{\"file\": \"p$i.jpg\"}"
  i=$((i + 1))
done
gst-launch-1.0 -q audiotestsrc num-buffers=1300 samplesperbuffer=2205 freq=330 volume=0.3 ! \
  audio/x-raw,rate=44100,channels=2 ! audioconvert ! wavenc ! filesink location="$work/music.wav"
cat > "$work/show.json" <<JSON
{
  "settings": {"Seconds": $seconds, "EffectSpeed": $speed, "Loop": true, "DisplayOrder": 0},
  "strings": {"Title": "Export Speed", "EffectList": [115]},
  "slides": [$slide_list],
  "melodies": [{"file": "music.wav"}]
}
JSON
"$saverpack" build "$work/show.json" -o "$work/Show.scr" --runtime "$runtime" >/dev/null

# The crossfade's length on screen: its frames at 9 ms, the last without a wait.
fade_ms=$(awk -v w=1920 -v s=$speed 'BEGIN {
  steps = int(int(w / s) / 4) * 4; d = int(765 / steps); if (d < 1) d = 1;
  frames = int(254 / d); print (frames - 1) * 9 }')
length_ms=$((slides * (seconds * 1000 + fade_ms)))
echo "show: $slides slides of $seconds s after a crossfade of $fade_ms ms: $((length_ms / 1000)) s at 1920x1080, 30 fps"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# Processor time beside wall time: on a shared machine it is the steadier figure.
report() {  # NAME TIME_FILE
  awk -v name="$1" -v len="$length_ms" '{ printf "%-10s %6.1f s wall, %4.1fx real time, %6.1f s cpu, peak %d MB\n",
    name, $1, len / 1000 / $1, $3 + $4, $2 / 1024 }' "$2"
}

/usr/bin/time -f '%e %M %U %S' -o "$work/ours.time" \
  "$saverpack" export "$work/Show.scr" -o "$work/ours.mp4" --seed 1 >/dev/null 2>"$work/ours.err" ||
  { cat "$work/ours.err" >&2; exit 1; }
report saverpack "$work/ours.time"

if ! command -v ffmpeg >/dev/null; then
  echo "ffmpeg        skipped: not installed (Debian package ffmpeg)"
  exit 0
fi
fade=$(awk -v f="$fade_ms" 'BEGIN { printf "%.3f", f / 1000 }')
hold=$(awk -v f="$fade_ms" -v s="$seconds" 'BEGIN { printf "%.3f", s + 2 * f / 1000 }')
last=$(awk -v f="$fade_ms" -v s="$seconds" 'BEGIN { printf "%.3f", s + f / 1000 }')
set -- -f lavfi -t "$fade" -i "color=black:s=1920x1080:r=30"
graph="[0:v]format=yuv420p,setsar=1[s0];"
i=1
while [ "$i" -le "$slides" ]; do
  duration=$hold
  [ "$i" -eq "$slides" ] && duration=$last
  set -- "$@" -loop 1 -framerate 30 -t "$duration" -i "$work/p$i.jpg"
  graph="$graph[$i:v]format=yuv420p,setsar=1[s$i];"
  i=$((i + 1))
done
previous=s0
i=1
while [ "$i" -le "$slides" ]; do
  offset=$(awk -v k="$i" -v f="$fade_ms" -v s="$seconds" 'BEGIN { printf "%.3f", (k - 1) * (s + f / 1000) }')
  graph="$graph[$previous][s$i]xfade=transition=fade:duration=$fade:offset=$offset[x$i];"
  previous=x$i
  i=$((i + 1))
done
graph=${graph%;}
/usr/bin/time -f '%e %M %U %S' -o "$work/ffmpeg.time" \
  ffmpeg -loglevel error -y "$@" -stream_loop -1 -i "$work/music.wav" -filter_complex "$graph" \
  -map "[$previous]" -map "$((slides + 1)):a" -t "$(awk -v l="$length_ms" 'BEGIN { print l / 1000 }')" \
  -c:v libx264 -preset veryfast -qp 21 -x264-params sliced-threads=1:rc-lookahead=5 -profile:v high -pix_fmt yuv420p -r 30 \
  -c:a aac -b:a 192k "$work/ffmpeg.mp4"
report ffmpeg "$work/ffmpeg.time"
