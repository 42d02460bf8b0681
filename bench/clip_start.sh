#!/bin/sh
# Slide change to first clip frame: a presentation of pictures and video clips in turn
# (picture, clip, picture, clip, picture, clip; 2-second 640 x 480 H.264 clips with sound,
# pictures for PICTURE_SECONDS seconds (default 1), no transition effect) on a 1024 x 768
# virtual screen, run RUNS times. From the run-time's trace (SLIDESAVER_TRACE): the time from the "load slide N" line
# of each clip slide to the next "video frame shown" line, for the first clip of each run
# and for the later ones, with the median of each column at the end. SHOW=clips makes it
# four clips in a row instead, of which the three after the first (the first slide of the
# run) are measured, as later clips.
#
#   [SHOW=clips] [PICTURE_SECONDS=N] bench/clip_start.sh [BUILD_DIR] [RUNS]
#
# Needs Xvfb (xvfb-run), GStreamer's command-line tool with x264 and lame, and
# ImageMagick's convert. A PulseAudio null sink, when one runs, plays the sound.
set -eu
. "$(dirname "$0")/common.sh"

build=${1:-build}
runs=${2:-5}
use_build "$build"
make_work

gst-launch-1.0 -q videotestsrc num-buffers=50 pattern=smpte horizontal-speed=8 ! \
  video/x-raw,width=640,height=480,framerate=25/1 ! videoconvert ! x264enc ! mux. \
  audiotestsrc num-buffers=90 samplesperbuffer=1024 ! audioconvert ! lamemp3enc ! mux. \
  mp4mux name=mux ! filesink location="$work/clip.mp4"
convert -size 1024x768 gradient:yellow-blue "$work/a.jpg"
clip='{"file": "clip.mp4", "SizeMode": 2}'
if [ "${SHOW:-mixed}" = clips ]; then
  slides="$clip, $clip, $clip, $clip"
  measured='1 2 3'
  first_measured=false
  frames_wanted=4
else
  slides="{\"file\": \"a.jpg\"}, $clip, {\"file\": \"a.jpg\"}, $clip, {\"file\": \"a.jpg\"}, $clip"
  measured='1 3 5'
  first_measured=true
  frames_wanted=3
fi
cat >"$work/show.json" <<JSON
{
  "settings": {"Seconds": ${PICTURE_SECONDS:-1}, "Mute": true, "AllowPresentation": true},
  "strings": {"Title": "Clip start bench", "EffectList": []},
  "slides": [$slides]
}
JSON
"$saverpack" build "$work/show.json" -o "$work/show.exe" --runtime "$runtime" >/dev/null

# Milliseconds since midnight of a trace line's ISO time stamp.
to_ms() { echo "$1" | awk -F'[T:.]' '{ print (($2 * 60 + $3) * 60 + $4) * 1000 + $5 }'; }

: >"$work/first"
: >"$work/later"
r=1
while [ "$r" -le "$runs" ]; do
  trace=$work/trace$r
  XDG_CONFIG_HOME="$work/config" SLIDESAVER_TRACE="$trace" \
    timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" "$work/show.exe" >/dev/null 2>&1 &
  runner=$!
  # Every clip shown once, or the time limit.
  n=0
  while [ "$(cat "$trace" 2>/dev/null | grep -c 'video frame shown')" -lt $frames_wanted ] && [ $n -lt 900 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  # The show first: xvfb-run then ends its X server itself (killed before its command, it
  # left the server running).
  for p in $(pgrep -f "^$work/show.exe" || true); do kill "$p" 2>/dev/null || true; done
  wait "$runner" 2>/dev/null || true
  clip=0
  line_no=0
  [ -f "$trace" ] || : >"$trace"
  while IFS= read -r line; do
    line_no=$((line_no + 1))
    index=${line##*load slide }
    [ "$index" != "$line" ] || continue
    case " $measured " in
      *" $index "*)
        start=$(to_ms "${line%% *}")
        shown=$(tail -n +"$line_no" "$trace" | grep -m1 'video frame shown' | cut -d' ' -f1)
        [ -n "$shown" ] || continue
        ms=$(($(to_ms "$shown") - start))
        if [ $clip -eq 0 ] && $first_measured; then
          echo "$ms" >>"$work/first"
        else
          echo "$ms" >>"$work/later"
        fi
        echo "run $r clip $((clip + 1)): $ms ms"
        clip=$((clip + 1))
        ;;
    esac
  done <"$trace"
  [ $clip -gt 0 ] || echo "run $r: no clip frame traced"
  r=$((r + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
echo "slide change to first clip frame, median: first clip $(median "$work/first") ms," \
  "later clips $(median "$work/later") ms (load average $(cut -d' ' -f1-3 /proc/loadavg))"
