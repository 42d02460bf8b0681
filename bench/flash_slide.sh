#!/bin/sh
# Time from the slide change to the first frame of a Flash movie, the processor time and
# memory of the Flash helper and its engine processes. Builds two savers and runs each as a
# presentation on a 1024 x 768 virtual screen, RUNS times, each in a new saver process:
#   cold      the movie is the first slide: the helper starts at the slide change and
#             compiles the player's WebAssembly then;
#   prepared  an 8 s picture comes first: the helper got ready while it showed, as it does
#             for every movie after the first slide.
# The run-time's trace gives the times; /proc the helper's processor time (user + system,
# all its processes, at the first frame) and its proportional memory (PSS, a second later).
#
#   bench/flash_slide.sh MOVIE.swf [BUILD_DIR] [RUNS]
set -eu
. "$(dirname "$0")/common.sh"

movie=$1
build=${2:-build}
runs=${3:-3}
use_build "$build"
make_work
cp "$movie" "$work/movie.swf"
convert -size 320x240 xc:yellow "$work/next.png"
show() {
  cat <<JSON
{
  "settings": {"Seconds": 60, "Mute": true, "ExitMouseMove": false, "AllowPresentation": true},
  "strings": {"Title": "Flash bench", "EffectList": []},
  "slides": [$1 {"file": "movie.swf", "Duration": -1, "SizeMode": 2}, {"file": "next.png"}]
}
JSON
}
show "" >"$work/cold.json"
show '{"file": "next.png", "Duration": 8},' >"$work/prepared.json"
for kind in cold prepared; do
  "$saverpack" build "$work/$kind.json" -o "$work/$kind.exe" --runtime "$runtime" >/dev/null
done

ms() { date -d "$1" +%s%3N; }
# Every process below $1.
descendants() {
  next=$1
  while [ -n "$next" ]; do
    next=$(for p in $next; do pgrep -P "$p" || true; done | tr '\n' ' ')
    echo $next
  done
}
# This run's helper (other helpers may run on the machine: it is the one that inherited
# this run's trace file) and every process below it.
helper_tree() {
  for env in $(grep -l "SLIDESAVER_TRACE=$work/trace" /proc/[0-9]*/environ 2>/dev/null); do
    p=$(basename "$(dirname "$env")")
    if tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q "slidesaver-flashhost --player"; then
      echo "$p $(descendants "$p")"
      return 0
    fi
  done
}
cpu_s() {
  tck=$(getconf CLK_TCK)
  for p in "$@"; do cut -d')' -f2 "/proc/$p/stat" 2>/dev/null; done |
    awk -v t="$tck" '{ s += $12 + $13 + $14 + $15 } END { printf "%.2f", s / t }'
}
pss_mb() {
  for p in "$@"; do grep '^Pss:' "/proc/$p/smaps_rollup" 2>/dev/null; done |
    awk '{ s += $2 } END { printf "%.0f", s / 1024 }'
}

printf '%-9s %-4s %17s %12s %8s %s\n' kind run slide_to_frame_ms helper_cpu_s pss_MB load
for kind in cold prepared; do
  i=1
  while [ "$i" -le "$runs" ]; do
    rm -f "$work/trace"
    XDG_CONFIG_HOME="$work/config" SLIDESAVER_TRACE="$work/trace" \
      xvfb-run -a -s "-screen 0 1024x768x24" "$work/$kind.exe" >/dev/null 2>&1 &
    runner=$!
    n=0
    while ! grep -q "flash movie shown" "$work/trace" 2>/dev/null && [ $n -lt 1200 ]; do
      sleep 0.1; n=$((n + 1))
    done
    cpu=$(cpu_s $(helper_tree))
    load=$(cut -d' ' -f1 /proc/loadavg)
    sleep 1
    pss=$(pss_mb $(helper_tree))
    start=$(grep "flash slide start" "$work/trace" | head -1 | cut -d' ' -f1)
    shown=$(grep "flash movie shown" "$work/trace" | head -1 | cut -d' ' -f1)
    printf '%-9s %-4s %17s %12s %8s %s\n' "$kind" "$i" "$(( $(ms "$shown") - $(ms "$start") ))" \
      "$cpu" "$pss" "$load"
    pkill -P "$runner" 2>/dev/null || true
    kill "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    i=$((i + 1))
  done
done
