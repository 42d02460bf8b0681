#!/usr/bin/env bash
# Time from process start to the first slide on screen, for a saver of N slides
# (default 500), on a 1920x1080 virtual screen. Uses the trace the run-time writes when
# SLIDESAVER_TRACE names a file, and the process's CPU time up to then (steadier than wall
# time on a busy machine). Usage: bench/first_slide.sh [BUILD_DIR] [N] [RUNS]
# RUN_MODE (default /s) and TRACE_MARK (default "slide shown at once") choose another run
# mode and the trace line that ends the measurement.
set -euo pipefail
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-500}"
runs="${3:-5}"
mode="${RUN_MODE:-/s}"
mark="${TRACE_MARK:-slide shown at once}"
use_build "$build"
need_built "$build/tools/demomedia/demomedia"
make_work

"$build/tools/demomedia/demomedia" "$work/media" >/dev/null 2>&1
{
  echo '{"strings": {"Title": "First slide bench", "EffectList": [115]},'
  echo ' "settings": {"Seconds": 30, "AllowPresentation": true, "Mute": true},'
  slide_list "$count" "$work/media/"{morning.jpg,dusk.png,dunes.bmp,bubbles.jpg,large.jpg}
} > "$work/bench.json"
"$saverpack" build "$work/bench.json" -o "$work/Bench.scr" --runtime "$runtime" >/dev/null
echo "saver: $count slides, $(du -h "$work/Bench.scr" | cut -f1)"

XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  for ((r = 1; r <= $2; r++)); do
    rm -f "$1/trace"
    start=$(date +%s%3N)
    SLIDESAVER_TRACE="$1/trace" "$1/Bench.scr" "$3" & pid=$!
    for ((t = 0; t < 500; t++)); do
      grep -q "$4" "$1/trace" 2>/dev/null && break
      sleep 0.02
    done
    read -r -a stat < "/proc/$pid/stat" || stat=()
    ticks=$(( ${stat[13]:-0} + ${stat[14]:-0} ))
    kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
    shown=$(grep -m1 "$4" "$1/trace" | cut -d" " -f1)
    shown_ms=$(date -d "$shown" +%s%3N)
    echo "run $r: \"$4\" after $((shown_ms - start)) ms, CPU $((ticks * 1000 / $(getconf CLK_TCK))) ms"
  done
' _ "$work" "$runs" "$mode" "$mark"
