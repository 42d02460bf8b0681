#!/usr/bin/env bash
# Builds the demo saver from pictures the project draws itself and starts it as a
# presentation. Without a display it runs under Xvfb and saves screenshots instead.
# Expects a finished build in build/ (scripts/demo.sh does that first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
out="${DEMO_OUT:-$root/out/demo}"
mkdir -p "$out/media"

"$build/tools/demomedia/demomedia" "$out/media"
convert -delay 12 -loop 0 "$out/media"/anim-*.png "$out/media/bounce.gif"
# A 3-second clip of moving bars for the video slide.
gst-launch-1.0 -q videotestsrc num-buffers=75 pattern=smpte horizontal-speed=4 \
  ! video/x-raw,width=480,height=270,framerate=25/1 ! videoconvert ! x264enc \
  ! mp4mux ! filesink location="$out/media/bars.mp4"
# The show has a tune and enter sounds. Without a sound server or card it runs muted, says
# so once, and the sound libraries' own complaints are kept off the terminal: ALSA gets a
# null default device and Qt's log its warnings off (our programs report on standard error
# themselves, not through Qt's log).
mute=false
run_env=()
if ! pactl info >/dev/null 2>&1 && ! compgen -G '/dev/snd/pcmC*p' >/dev/null; then
  echo "demo: no sound server or sound card found: the show runs without sound"
  mute=true
  run_env=(ALSA_CONFIG_PATH="$root/demo/alsa-silent.conf"
    QT_LOGGING_RULES="qt.multimedia.*.warning=false;default.warning=false")
fi
sed -e "s|@MEDIA@|$out/media|g" -e "s|@MUTE@|$mute|g" "$root/demo/manifest.json.in" \
  > "$out/demo.json"
"$build/tools/saverpack/saverpack" build "$out/demo.json" -o "$out/Demo.exe" \
  --runtime "$build/src/slidesaver"
echo "demo saver: $out/Demo.exe"

if [ -n "${DISPLAY:-}" ] && [ -z "${DEMO_HEADLESS:-}" ]; then
  echo "starting the presentation: move the mouse for its panel, Esc ends it"
  exec env "${run_env[@]}" "$out/Demo.exe"
fi

seconds="${DEMO_SECONDS:-14}"
xvfb-run -a -s "-screen 0 1280x720x24" env "${run_env[@]}" bash -c '
  "$1/Demo.exe" & pid=$!
  for i in 1 2 3 4; do
    sleep $(( $2 / 4 ))
    import -window root "$1/screenshot-$i.png" 2>/dev/null || true
  done
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
' _ "$out" "$seconds"
echo "no display: ran under Xvfb; screenshots:"
ls -1 "$out"/screenshot-*.png
