#!/usr/bin/env bash
# What a slide change costs in a running show of large photos, from the run-time's trace:
# the time from "load slide N" (the slide timer fired) to the start of its transition, for
# every slide after the first, in sizing modes 0 (fitted) and 2 (unscaled, centred); the
# time each slide's composition took on the worker, and the processor time it used there
# (what a busy machine changes least); and the peak resident set of the whole run
# (VmHWM). Photos are W x H JPEGs (default
# 6000 x 4000, 24 MP) made with ImageMagick; the screen is SCREEN (default 1920x1080).
#
#   bench/slide_change.sh [BUILD_DIR] [SLIDES] [SECONDS_PER_SLIDE]
#   SCREEN=3840x2160 MODES=0 bench/slide_change.sh     # the 4K memory figure
#   KEEP_TRACES=DIR bench/slide_change.sh               # each mode's trace kept in DIR
set -euo pipefail
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
slides="${2:-8}"
seconds="${3:-2}"
screen="${SCREEN:-1920x1080}"
modes="${MODES:-0 2}"
size="${PHOTO:-6000x4000}"
use_build "$build"
make_work

# Noise under a gradient: entropy like a photo's, so decoding costs what a photo costs.
for name in a b c; do
  # PHOTO_FILE: a photo of your own instead (making three takes minutes on a busy machine).
  if [ -n "${PHOTO_FILE:-}" ]; then cp "$PHOTO_FILE" "$work/$name.jpg"; continue; fi
  convert -size "$size" gradient:"#$(printf '%02x' $((RANDOM % 256)))4080-#e0c0$(printf '%02x' $((RANDOM % 256)))" \
    \( -size "$size" xc: +noise Random -blur 0x2 \) -compose overlay -composite \
    -quality 90 "$work/$name.jpg"
done
echo "photos: $size, $(du -h "$work/a.jpg" | cut -f1) each; screen $screen; load $(cut -d' ' -f1-3 /proc/loadavg)"

for mode in $modes; do
  {
    echo '{"strings": {"Title": "Slide change bench", "EffectList": [115]},'
    echo " \"settings\": {\"Seconds\": $seconds, \"Stretch\": $mode, \"Mute\": true},"
    slide_list "$slides" "$work/"{a,b,c}.jpg
  } > "$work/show.json"
  "$saverpack" build "$work/show.json" -o "$work/Show.scr" --runtime "$runtime" >/dev/null
  rm -f "$work/trace"
  XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
    SLIDESAVER_TRACE="$1/trace" "$1/Show.scr" /s & pid=$!
    hwm=0
    # Until the first slide comes round again, with a bound.
    for ((t = 0; t < 20 * ($2 * ($3 + 4) + 20); t++)); do
      [ "$(grep -c " load slide " "$1/trace" 2>/dev/null || true)" -gt "$3" ] 2>/dev/null && break
      v=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status 2>/dev/null || echo 0)
      [ "${v:-0}" -gt "$hwm" ] && hwm=$v
      sleep 0.05
    done
    kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
    echo "$hwm" > "$1/hwm"
  ' _ "$work" "$slides" "$slides"
  if [ -n "${KEEP_TRACES:-}" ]; then cp "$work/trace" "$KEEP_TRACES/trace-mode$mode"; fi
  # Pairs of "load slide N" and the next "transition ... started", in milliseconds.
  changes=$(awk '
    function ms(t,  a, b) { split(t, a, "T"); split(a[2], b, ":"); return (b[1] * 3600 + b[2] * 60 + b[3]) * 1000 }
    / load slide / { start = ms($1); n++; next }
    / transition .* started/ { if (n > 1 && start) printf "%d ", ms($1) - start; start = 0 }
    / slide [0-9]+ was prepared/ { prepared++ }
    / composed ahead in / { composed = composed " " $(NF - 1) }
    / composition: [0-9]+ ms of processor time/ { cpu = cpu " " $5 }
    END {
      printf "| prepared %d of %d; composed on the worker in (ms):%s; its processor time (ms):%s",
             prepared, n - 1, composed, cpu
    }
  ' "$work/trace")
  sorted=$(echo "${changes%%|*}" | tr ' ' '\n' | grep . | sort -n | tr '\n' ' ')
  count=$(echo "$sorted" | wc -w)
  median=$(echo "$sorted" | cut -d' ' -f$(((count + 1) / 2)))
  echo "mode $mode: change to transition start (ms): $sorted-> median ${median:-?} ${changes#*|}; peak RSS $(($(cat "$work/hwm") / 1024)) MB"
done
