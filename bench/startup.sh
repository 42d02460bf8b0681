#!/bin/sh
# Start-up cost of a saver whose slides are large photos: builds a saver with two
# 6000 x 4000 JPEG slides (quality 90), runs it as the full-screen saver on a 1920 x 1080
# virtual screen for a few seconds (first slide at start, the second one slide-time
# later, no transition effect) and prints wall time, CPU time and peak memory per sizing
# mode. The saver cannot report "first frame shown", so the figures are for the whole
# short run: start, two slides composed, idle time.
#
#   bench/startup.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR holds src/slidesaver and tools/saverpack/saverpack (default: build).
# Needs ImageMagick's convert (to make the photos), Xvfb (xvfb-run) and GNU time.
set -eu
. "$(dirname "$0")/common.sh"

build=${1:-build}
run_for=${2:-4}
use_build "$build"
need_installed convert xvfb-run /usr/bin/time

make_work

# Gradients with grain: the entropy coder has real work, as with a photo.
convert -seed 7 -size 6000x4000 gradient:'#305080-#d0a060' -attenuate 0.3 +noise Gaussian \
  -quality 90 "$work/a.jpg"
convert "$work/a.jpg" -flop -quality 90 "$work/b.jpg"
echo "photos: 6000 x 4000, $(stat -c %s "$work/a.jpg") and $(stat -c %s "$work/b.jpg") bytes"

printf '%-6s %10s %10s %10s %12s\n' mode wall_s user_s sys_s peak_MB
for mode in 0 2; do
  cat >"$work/show.json" <<JSON
{
  "settings": {"Seconds": 2, "Stretch": $mode, "Mute": true, "ExitMouseMove": false},
  "strings": {"Title": "Startup bench $mode", "EffectList": []},
  "slides": [{"file": "a.jpg"}, {"file": "b.jpg"}]
}
JSON
  "$saverpack" build "$work/show.json" -o "$work/show$mode.scr" --runtime "$runtime" >/dev/null
  # The saver runs until it is stopped; timeout ends it, time measures the whole run.
  HOME="$work" XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1920x1080x24" \
    /usr/bin/time -f "%e %U %S %M" -o "$work/time$mode" \
    timeout "$run_for" "$work/show$mode.scr" /s >/dev/null 2>&1 || true
  # GNU time puts "Command exited with non-zero status" first when timeout stops the saver.
  read -r wall user sys peak_kb <<TIME
$(tail -n 1 "$work/time$mode")
TIME
  printf '%-6s %10s %10s %10s %12s\n' "$mode" "$wall" "$user" "$sys" \
    "$(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f", kb / 1024 }')"
done
