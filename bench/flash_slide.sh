#!/bin/sh
# Time from the slide change to the first frame of a Flash movie, and the memory the
# Flash helper and its engine take while the movie plays. Builds a saver whose first
# slide is MOVIE (any .swf) and runs it as a presentation on a 1024 x 768 virtual screen;
# the run-time's trace gives the times, ps the memory (helper and its engine processes,
# resident set, once the movie shows). Runs the slide RUNS times, each in a new saver
# process: the first run compiles the player's WebAssembly with an empty cache, as every
# run does (the helper keeps nothing on disk).
#
#   bench/flash_slide.sh MOVIE.swf [BUILD_DIR] [RUNS]
set -eu

movie=$1
build=${2:-build}
runs=${3:-3}
runtime=$build/src/slidesaver
saverpack=$build/tools/saverpack/saverpack
for tool in "$runtime" "$saverpack"; do
  [ -x "$tool" ] || { echo "flash_slide.sh: $tool is missing; build it first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$movie" "$work/movie.swf"
convert -size 320x240 xc:yellow "$work/next.png"
cat >"$work/show.json" <<JSON
{
  "settings": {"Seconds": 60, "Mute": true, "ExitMouseMove": false, "AllowPresentation": true},
  "strings": {"Title": "Flash bench", "EffectList": []},
  "slides": [{"file": "movie.swf", "Duration": -1, "SizeMode": 2}, {"file": "next.png"}]
}
JSON
"$saverpack" build "$work/show.json" -o "$work/show.exe" --runtime "$runtime" >/dev/null

ms() { date -d "$1" +%s%3N; }
printf '%-4s %16s %14s\n' run slide_to_frame_ms helper_rss_MB
i=1
while [ "$i" -le "$runs" ]; do
  rm -f "$work/trace"
  XDG_CONFIG_HOME="$work/config" SLIDESAVER_TRACE="$work/trace" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$work/show.exe" >/dev/null 2>&1 &
  runner=$!
  n=0
  while ! grep -q "flash movie shown" "$work/trace" 2>/dev/null && [ $n -lt 600 ]; do
    sleep 0.2; n=$((n + 1))
  done
  sleep 1
  host=$(pgrep -n -f "slidesaver-flashhost --player" || true)
  rss_kb=0
  if [ -n "$host" ]; then
    # The helper and every engine process below it.
    pids="$host $(pgrep -P "$host" | tr '\n' ' ')"
    for c in $(pgrep -P "$host"); do pids="$pids $(pgrep -P "$c" | tr '\n' ' ')"; done
    rss_kb=$(ps -o rss= -p "$(echo $pids | tr ' ' ',')" | awk '{ s += $1 } END { print s }')
  fi
  start=$(grep "flash slide start" "$work/trace" | head -1 | cut -d' ' -f1)
  shown=$(grep "flash movie shown" "$work/trace" | head -1 | cut -d' ' -f1)
  printf '%-4s %16s %14s\n' "$i" "$(( $(ms "$shown") - $(ms "$start") ))" \
    "$(awk -v kb="$rss_kb" 'BEGIN { printf "%.1f", kb / 1024 }')"
  pkill -P "$runner" 2>/dev/null || true
  kill "$runner" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  i=$((i + 1))
done
