#!/bin/sh
# Pace of transitions in the running program: for each effect, builds a presentation of
# two small slides ("Seconds" 1, "EffectSpeed" 4, that one effect), runs it on an Xvfb
# screen of the given size with SLIDESAVER_TRACE, and prints per effect the frames the
# worker played, the designed duration (frames x 9 ms), the measured one (trace lines at
# the transition's start and end, median of the transitions seen), the difference, the
# frames painted per second and the time the slide took to load before its transition.
#
#   bench/transition_pace.sh [-b BUILD_DIR] [-n TRANSITIONS] WxH EFFECT...
#
# Example: bench/transition_pace.sh 3840x2160 5 47 103 115
# Needs Xvfb (xvfb-run) and ImageMagick's convert. Figures on a busy machine vary: note
# the load average (printed first) beside them.
set -eu
. "$(dirname "$0")/common.sh"

build=build
count=3
while getopts b:n: opt; do
  case $opt in
    b) build=$OPTARG ;;
    n) count=$OPTARG ;;
    *) echo "usage: $0 [-b BUILD_DIR] [-n TRANSITIONS] WxH EFFECT..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { echo "usage: $0 [-b BUILD_DIR] [-n TRANSITIONS] WxH EFFECT..." >&2; exit 2; }
size=$1
shift
case $size in
  [1-9]*x[1-9]*) ;;
  *) echo "transition_pace.sh: size must be WIDTHxHEIGHT, not $size" >&2; exit 2 ;;
esac
use_build "$build"
need_installed convert xvfb-run

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Small slides load at once, so the trace measures the transition, not the loading.
convert -size 64x48 xc:'#c04020' "$work/a.png"
convert -size 64x48 xc:'#2040c0' "$work/b.png"

echo "screen $size, $(uptime | sed 's/.*load/load/')"
printf '%-7s %7s %11s %11s %8s %9s %8s\n' effect frames designed_s measured_s diff fps load_s
for effect in "$@"; do
  cat >"$work/show.json" <<JSON
{
  "settings": {"Seconds": 1, "EffectSpeed": 4, "Stretch": 2, "Mute": true},
  "strings": {"Title": "Pace bench $effect", "EffectList": [$effect]},
  "slides": [{"file": "a.png"}, {"file": "b.png"}]
}
JSON
  "$saverpack" build "$work/show.json" -o "$work/pace.exe" --runtime "$runtime" >/dev/null
  trace=$work/trace$effect
  : >"$trace"
  # Named .exe it runs as a presentation: slides advance on their own until it is ended.
  HOME="$work" XDG_CONFIG_HOME="$work/config" SLIDESAVER_TRACE="$trace" \
    xvfb-run -a -s "-screen 0 ${size}x24" \
    sh -c 'echo $$ >"$1"; exec "$2"' sh "$work/pid" "$work/pace.exe" >/dev/null 2>&1 &
  runner=$!
  # Until enough transitions have ended, at most ten minutes.
  waited=0
  while [ "$(grep -c 'transition ended' "$trace" || true)" -lt "$count" ] && [ $waited -lt 600 ] &&
    kill -0 "$runner" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
  done
  app_pid=$(cat "$work/pid" 2>/dev/null || true)
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  app_pid=
  # Times of day in seconds from the trace's ISO timestamps; per transition: the end of
  # the previous one (the timer restarts there), its start and its end.
  awk -v effect="$effect" '
    function secs(stamp,   t) { t = substr(stamp, 12); split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
    / transition [0-9]+ started/ { start = secs($1) }
    / transition ended/ && start != "" {
      end = secs($1); frames = $4 + 0; paints = $6 + 0
      n++; f[n] = frames; m[n] = end - start; fps[n] = paints / (end - start)
      ld[n] = last_end != "" ? start - last_end - 1 : -1
      last_end = end; start = ""
    }
    END {
      if (n == 0) { printf "%-7s no transition was traced\n", effect; exit }
      # median by measured time
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (m[j] < m[i]) {
        t = m[i]; m[i] = m[j]; m[j] = t; t = f[i]; f[i] = f[j]; f[j] = t
        t = fps[i]; fps[i] = fps[j]; fps[j] = t; t = ld[i]; ld[i] = ld[j]; ld[j] = t }
      k = int((n + 1) / 2); designed = f[k] * 0.009
      printf "%-7s %7d %11.2f %11.2f %+7.1f%% %9.1f %8s\n", effect, f[k], designed, m[k],
        (m[k] - designed) * 100 / designed, fps[k], ld[k] < 0 ? "-" : sprintf("%.3f", ld[k])
    }' "$trace"
done
