#!/bin/sh
# Memory of the run-time over a long show of video clips: its resident set (RSS) and
# proportional set (PSS), sampled every INTERVAL seconds for MINUTES minutes, of a
# presentation on a 1024 x 768 virtual screen with a PulseAudio null sink when one runs.
#   single    a one-clip show: its 3-second clip (with sound) played again and again;
#   clips     two such clips in turn, each start a new clip slide;
#   mixed     the clip among two 2-second pictures.
# A flat column is what a long show needs; each clip start adds what it leaves behind.
#
#   bench/clip_memory.sh [single|clips|mixed] [MINUTES] [INTERVAL] [BUILD_DIR]
set -eu
. "$(dirname "$0")/common.sh"

kind=${1:-clips}
minutes=${2:-10}
interval=${3:-60}
build=${4:-build}
use_build "$build"
work=$(mktemp -d)
runner=
cleanup() {
  [ -n "$runner" ] && { pkill -P "$runner" 2>/dev/null || true; kill "$runner" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
gst-launch-1.0 -q videotestsrc num-buffers=75 pattern=smpte horizontal-speed=8 ! \
  video/x-raw,width=640,height=480,framerate=25/1 ! videoconvert ! x264enc ! mux. \
  audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audioconvert ! lamemp3enc ! mux. \
  mp4mux name=mux ! filesink location="$work/clip.mp4"
convert -size 1024x768 gradient:yellow-blue "$work/a.jpg"
convert -size 1024x768 gradient:red-green "$work/b.jpg"
case $kind in
  single) slides='{"file": "clip.mp4", "SizeMode": 2}' ;;
  clips) slides='{"file": "clip.mp4", "SizeMode": 2}, {"file": "clip.mp4", "SizeMode": 0}' ;;
  mixed) slides='{"file": "a.jpg"}, {"file": "clip.mp4", "SizeMode": 2}, {"file": "b.jpg"}' ;;
  *) echo "clip_memory.sh: single, clips or mixed" >&2; exit 2 ;;
esac
cat >"$work/show.json" <<JSON
{
  "settings": {"Seconds": 2, "Mute": true, "AllowPresentation": true},
  "strings": {"Title": "Clip memory bench", "EffectList": []},
  "slides": [$slides]
}
JSON
"$saverpack" build "$work/show.json" -o "$work/show.exe" --runtime "$runtime" >/dev/null

XDG_CONFIG_HOME="$work/config" SLIDESAVER_TRACE="$work/trace" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$work/show.exe" >/dev/null 2>&1 &
runner=$!
pid=
n=0
while [ -z "$pid" ] && [ $n -lt 100 ]; do
  sleep 0.1
  pid=$(pgrep -f "^$work/show.exe" | head -1 || true)
  n=$((n + 1))
done
[ -n "$pid" ] || { echo "clip_memory.sh: the show did not start" >&2; exit 1; }
printf '%8s %8s %8s %6s\n' seconds rss_MB pss_MB clips
start=$(date +%s)
end=$((start + minutes * 60))
while :; do
  now=$(date +%s)
  rss=$(awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo -)
  pss=$(awk '/^Pss:/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo -)
  clips=$(grep -c "video slide start" "$work/trace" 2>/dev/null || echo 0)
  printf '%8s %8s %8s %6s\n' $((now - start)) "$rss" "$pss" "$clips"
  [ "$now" -ge "$end" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "clip_memory.sh: the show ended" >&2; exit 1; }
  sleep "$interval"
done
