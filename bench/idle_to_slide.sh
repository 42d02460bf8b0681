#!/bin/bash
# Idle threshold to first slide through the real idle watcher on an X server without a
# screen locker (Xvfb 1920x1080, MIT-SCREEN-SAVER): the watcher is told to start the saver
# after 2 s without input; input is made at T0 (xdotool) just before the watcher starts,
# so the threshold is T0 + 2 s; the saver's trace gives the moment its first slide is on
# screen. Prints each run and the median, and the watcher's resident and proportional set
# sizes.
#
#   bench/idle_to_slide.sh [BUILD_DIR] [RUNS]
#
# Needs Xvfb, xdotool and python3. Note the load average (printed first) beside the figures.
set -eu
. "$(dirname "$0")/common.sh"

build=${1:-build}
runs=${2:-5}
saverpack=$build/tools/saverpack/saverpack
watcher=$build/tools/idle/slidesaver-idle
need_built "$saverpack" "$watcher" "$build/src/slidesaver" "$build/tools/demomedia/demomedia"
need_installed Xvfb xdotool python3
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

work=$(mktemp -d)
xvfb=
watcher_pid=
cleanup() {
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/demomedia/demomedia" "$work/media" >/dev/null 2>&1
printf '{"strings": {"Title": "Idle bench"}, "settings": {"Seconds": 30, "Mute": true},\n' > "$work/show.json"
printf ' "slides": [{"file": "%s"}, {"file": "%s"}]}\n' "$work/media/morning.jpg" \
  "$work/media/dusk.png" >> "$work/show.json"
"$saverpack" build "$work/show.json" -o "$work/Show.scr" --runtime "$build/src/slidesaver" >/dev/null

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=:$(cat "$work/display")
session=(env -i "HOME=$work/home" "PATH=/usr/bin:/bin" "XDG_RUNTIME_DIR=$work/run"
         "DISPLAY=$display" "QT_QPA_PLATFORM=xcb" "SLIDESAVER_TRACE=$work/trace"
         "DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus")
"${session[@]}" "$saverpack" install-idle "$work/Show.scr" --after-seconds 2 >/dev/null

times=()
for ((r = 1; r <= runs; r++)); do
  rm -f "$work/trace"
  # Input first: the idle time then counts from t0 whatever the previous run left.
  DISPLAY=$display xdotool mousemove $((100 + r)) 100
  t0=$(date +%s.%N)
  "${session[@]}" "$watcher" 2> "$work/watcher.log" &
  watcher_pid=$!
  for _ in $(seq 400); do grep -q "slide shown" "$work/trace" 2>/dev/null && break; sleep 0.02; done
  shown=$(grep -m1 "slide shown" "$work/trace" | cut -d' ' -f1)
  if [ "$r" -eq 1 ]; then
    rss=$(awk '/^Rss:/{print $2}' "/proc/$watcher_pid/smaps_rollup")
    pss=$(awk '/^Pss:/{print $2}' "/proc/$watcher_pid/smaps_rollup")
    echo "watcher: RSS $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB, PSS $((pss / 1024)).$(((pss % 1024) * 10 / 1024)) MB"
  fi
  kill "$watcher_pid"
  wait "$watcher_pid" 2>/dev/null || true
  watcher_pid=
  ms=$(python3 -c "import datetime,sys; s=datetime.datetime.fromisoformat(sys.argv[1]).timestamp(); print(round((s - float(sys.argv[2]) - 2) * 1000))" "$shown" "$t0")
  echo "run $r: threshold to first slide $ms ms"
  times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{print "median: " a[int((NR+1)/2)] " ms"}'
