#!/bin/sh
# Sound figures of the run-time, against a private PulseAudio null sink under Xvfb:
#  1. enter-sound delay: a presentation of slides that each carry a short beep, without and
#     with a melody; the null sink's monitor is recorded with the arrival time of every
#     block, and each beep's onset is set against the trace line written when its slide was
#     put on screen; the first sound of the run apart from the later ones;
#  2. CPU use of the run-time over a static slide with and without a melody playing.
#
#   [BENCH_RUNTIME=slidesaver] bench/sound_latency.sh [BUILD_DIR]
#
# Needs pulseaudio, parec, xvfb-run, ImageMagick's convert, gst-inspect-1.0 and python3.
set -eu
. "$(dirname "$0")/common.sh"

build=${1:-build}
runtime=${BENCH_RUNTIME:-$build/src/slidesaver}  # BENCH_RUNTIME: another build to compare
saverpack=$build/tools/saverpack/saverpack
need_built "$runtime" "$saverpack"
need_installed pulseaudio parec xvfb-run convert python3 gst-inspect-1.0

work=$(mktemp -d)
pa_pid=
cleanup() {
  [ -n "$pa_pid" ] && kill "$pa_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private sound server: own runtime folder, one null sink.
mkdir -p "$work/pa"
HOME="$work/pa" XDG_RUNTIME_DIR="$work/pa" PULSE_RUNTIME_PATH="$work/pa/pulse" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
  --load="module-null-sink sink_name=null rate=44100" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pa/native" \
  >"$work/pa/log" 2>&1 &
pa_pid=$!
export PULSE_SERVER="unix:$work/pa/native"
i=0
until pactl info >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -lt 100 ] || { echo "pulseaudio did not start" >&2; exit 1; }
  sleep 0.05
done

python3 - "$work" <<'PY'
import math, struct, sys, wave
work = sys.argv[1]
def tone(name, seconds, hz, amplitude, rate=22050):
    with wave.open(f"{work}/{name}", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(amplitude * math.sin(2 * math.pi * hz * i / rate)))
                               for i in range(int(seconds * rate))))
tone("beep.wav", 0.3, 880, 12000)
# Quiet enough under the beeps that their onsets still stand out of the mix.
tone("melody.wav", 30, 440, 1000)
PY
# GStreamer's plugin registry is built once per user, on first use; a fresh HOME would put
# seconds of scanning into the first sound measured.
HOME="$work" gst-inspect-1.0 >/dev/null 2>&1 || true

for c in red green blue yellow white; do convert -size 320x240 "xc:$c" "$work/$c.bmp"; done

# Plays five slides of 1 s, each with the beep, with or without a melody under them; the
# monitor is recorded with the arrival time of every block, and each beep's onset is set
# against the trace line written when its slide was put on screen. The first sound of a run
# is reported apart: it is the one that used to wait for the player's set-up.
enter_sounds() {  # MUSIC(true|false)
  melodies=[]
  [ "$1" = true ] && melodies='[{"file": "melody.wav"}]'
  cat >"$work/beeps.json" <<JSON
{
  "settings": {"Seconds": 1, "Loop": false, "ExitMouseMove": false},
  "strings": {"Title": "Sound bench beeps", "EffectList": []},
  "enterSounds": [{"file": "beep.wav"}],
  "melodies": $melodies,
  "slides": [{"file": "red.bmp", "EnterSoundIndex": 0}, {"file": "green.bmp", "EnterSoundIndex": 0},
             {"file": "blue.bmp", "EnterSoundIndex": 0}, {"file": "yellow.bmp", "EnterSoundIndex": 0},
             {"file": "white.bmp", "EnterSoundIndex": 0}]
}
JSON
  "$saverpack" build "$work/beeps.json" -o "$work/beeps.exe" --runtime "$runtime" >/dev/null
  rm -f "$work/trace" "$work/rec.times"
  python3 - "$work" <<'PY' &
import subprocess, sys, time
work = sys.argv[1]
p = subprocess.Popen(["parec", "--device=null.monitor", "--raw", "--format=s16le", "--channels=1",
                      "--rate=44100", "--latency-msec=5"], stdout=subprocess.PIPE)
with open(f"{work}/rec.raw", "wb") as raw, open(f"{work}/rec.times", "w") as times:
    total = 0
    end = time.time() + 10
    while time.time() < end:
        block = p.stdout.read1(4096)
        if not block: break
        raw.write(block); total += len(block)
        times.write(f"{time.time():.6f} {total // 2}\n"); times.flush()
p.terminate()
PY
  rec_pid=$!
  # The saver starts once the recording runs: a loaded machine can take a second to start it.
  i=0
  until [ -s "$work/rec.times" ]; do
    i=$((i + 1)); [ $i -lt 200 ] || { echo "the recording did not start" >&2; exit 1; }
    sleep 0.05
  done
  env HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" SLIDESAVER_TRACE="$work/trace" ${BENCH_ENV:-} \
    xvfb-run -a -s "-screen 0 1024x768x24" timeout 7 "$work/beeps.exe" >/dev/null 2>"$work/err" || true
  wait $rec_pid
  grep "^slidesaver:" "$work/err" || true
  [ -n "${BENCH_KEEP:-}" ] && for f in err trace rec.raw rec.times; do cp "$work/$f" "$BENCH_KEEP.$1.$f"; done

  python3 - "$work" "$1" <<'PY'
import struct, sys, datetime, statistics
work, music = sys.argv[1], sys.argv[2]
samples = open(f"{work}/rec.raw", "rb").read()
samples = struct.unpack(f"<{len(samples)//2}h", samples[: len(samples)//2*2])
blocks = [tuple(map(float, l.split())) for l in open(f"{work}/rec.times")]
def when(index):  # arrival time of the block holding the sample, less the samples after it
    for t, end in blocks:
        if end > index: return t - (end - index) / 44100
    return None
# Above the melody (amplitude 1000), below the beep (12000).
onsets, quiet = [], 10**9  # the recording starts in silence
for i, s in enumerate(samples):
    if abs(s) > 4000:
        if quiet > 4410: onsets.append(when(i))
        quiet = 0
    else:
        quiet += 1
starts = []
for line in open(f"{work}/trace"):
    stamp, text = line.split(" ", 1)
    if text.startswith("enter sound") and text.rstrip().endswith("started"):
        starts.append(datetime.datetime.fromisoformat(stamp).timestamp())
delays = []
for s in starts:
    later = [o for o in onsets if o >= s - 0.05]
    delays.append((later[0] - s) * 1000 if later else None)
show = lambda d: "missing" if d is None else f"{d:.0f}"
later = [d for d in delays[1:] if d is not None]
print(f"music={music}: enter sounds started: {len(starts)}, beeps heard: {len(onsets)}")
if delays:
    print(f"music={music}: slide shown -> sound heard, first: {show(delays[0])} ms; later:",
          " ".join(show(d) for d in delays[1:]),
          f"(median {statistics.median(later):.0f} ms)" if later else "")
PY
}
enter_sounds false
enter_sounds true

# CPU use over a static slide, with the melody and muted.
for mute in false true; do
  cat >"$work/music.json" <<JSON
{
  "settings": {"Seconds": 60, "Mute": $mute, "ExitMouseMove": false},
  "strings": {"Title": "Sound bench music", "EffectList": []},
  "melodies": [{"file": "melody.wav", "compressed": true}],
  "slides": [{"file": "red.bmp"}]
}
JSON
  "$saverpack" build "$work/music.json" -o "$work/music.exe" --runtime "$runtime" >/dev/null
  HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
      "$1" & pid=$!
      sleep 3
      a=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
      sleep 10
      b=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
      kill $pid
      echo "$b $a" > "$2"' sh "$work/music.exe" "$work/cpu" >/dev/null 2>&1 || true
  read -r b a <"$work/cpu"
  awk -v d=$((b - a)) -v hz="$(getconf CLK_TCK)" -v m="$mute" 'BEGIN {
    printf "Mute=%s: run-time CPU over 10 s of a static slide: %d ms (%.1f%% of one core)\n",
           m, d * 1000 / hz, d * 100 / hz / 10 }'
done
