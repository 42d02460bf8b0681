#!/usr/bin/env bash
# Checks the Debian package as a user meets it (CI runs it after scripts/package.sh; needs
# root, or sudo, for apt-get): lintian shows no error and the desktop entry is valid; the
# package installs with apt-get; the installed saverpack builds a saver on the installed
# run-time, which plays it under Xvfb (its slide's colour on screen); `man slidesaver`
# renders; the thumbnailer writes the first slide; bash completes saverpack's commands; a
# *.scr file has our type and opens with our entry while a *.exe keeps its own; and
# apt-get remove leaves no file of ours behind.
# Leaves the machine without the package, whatever the outcome.
set -euo pipefail
cd "$(dirname "$0")/.."
deb="$(realpath "${1:-$(ls out/package/slidesaver_*_amd64.deb | tail -n 1)}")"
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq slidesaver \
      >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package-check: $*" >&2
  exit 1
}
step() { echo "--> $* (at ${SECONDS} s)"; }
# Pipes end in "grep >/dev/null", not "grep -q": grep -q stops reading at the first match,
# and the writer's SIGPIPE would fail the pipeline under pipefail.

step "lintian"
lintian --allow-root --fail-on error "$deb"

step "desktop-file-validate"
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/slidesaver.desktop"

step "apt-get install $deb"
if dpkg-query -W -f='${Status}' slidesaver 2>/dev/null | grep >/dev/null 'ok installed'; then
  fail "slidesaver is installed already; remove it first"
fi
installed=1
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg -L slidesaver | while read -r path; do [ -d "$path" ] || echo "$path"; done \
  >"$work/files"
[ -s "$work/files" ] || fail "dpkg -L lists no files"

step "a saver from the installed saverpack, played by the installed run-time under Xvfb"
# The show's one slide: solid blue, stretched to the screen.
convert -size 160x120 xc:'#0000ff' "$work/blue.png"
cat >"$work/show.json" <<JSON
{"strings": {"Title": "Package check"},
 "settings": {"Stretch": 1, "Seconds": 30, "Mute": true},
 "slides": [{"file": "$work/blue.png"}]}
JSON
(cd "$work" && /usr/bin/saverpack build show.json -o Check.scr)
/usr/bin/saverpack info "$work/Check.scr" >/dev/null
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
  /usr/bin/slidesaver --package "$1" /s 2>"$2/run.log" & pid=$!
  # Until the slide is on screen, at most 60 seconds.
  for _ in $(seq 1 120); do
    colour=$(import -window root -depth 8 -crop 1x1+320+240 txt:- 2>/dev/null | grep -o "#[0-9A-F]\{6\}" | head -n 1)
    [ "$colour" = "#0000FF" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.5
  done
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
  echo "$colour" >"$2/colour"
' _ "$work/Check.scr" "$work"
[ "$(cat "$work/colour")" = "#0000FF" ] ||
  fail "the slide did not reach the screen (pixel $(cat "$work/colour")): $(cat "$work/run.log")"

step "man slidesaver"
man -P cat slidesaver 2>/dev/null | grep >/dev/null -- '--package' || fail "man slidesaver does not render"
man -P cat saverpack 2>/dev/null | grep >/dev/null 'thumbnail' || fail "man saverpack does not render"

step "the thumbnailer"
command=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/slidesaver.thumbnailer)
command=${command//%i/$work/Check.scr}
command=${command//%o/$work/thumb.png}
command=${command//%s/128}
# The file managers' way: the Exec line split into words, no shell.
read -r -a argv <<<"$command"
env -u DISPLAY "${argv[@]}"
[ "$(identify -format '%m %w %h' "$work/thumb.png")" = "PNG 128 72" ] ||
  fail "the thumbnail is not a 128 x 72 PNG: $(identify "$work/thumb.png")"
[ "$(convert "$work/thumb.png" -depth 8 -crop 1x1+64+36 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1)" \
  = "#0000FF" ] || fail "the thumbnail does not show the first slide"

step "bash completion of saverpack's commands and options"
completions=$(bash -c '
  source /usr/share/bash-completion/completions/saverpack
  complete_words() {
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _saverpack; echo "${COMPREPLY[*]}"
  }
  complete_words saverpack th
  complete_words saverpack thumbnail x y --s
')
[ "$completions" = $'thumbnail\n--size --screen' ] || fail "completion gave: $completions"

step "file types and the Slideshow entry"
printf 'MZ\x90\x00' >"$work/Windows.scr"
printf 'MZ\x90\x00' >"$work/Program.exe"
for file in Check.scr Windows.scr Program.exe; do
  echo "$file $(gio info -a standard::content-type "$work/$file" | sed -n 's/.*content-type: //p')"
done >"$work/types"
grep -qx 'Check.scr application/x-slidesaver' "$work/types" &&
  grep -qx 'Windows.scr application/x-slidesaver' "$work/types" &&
  grep -qx 'Program.exe application/x-ms-dos-executable' "$work/types" ||
  fail "file types: $(cat "$work/types")"
gio mime application/x-slidesaver >"$work/apps" 2>&1
grep -q "slidesaver.desktop" "$work/apps" ||
  fail "no application opens application/x-slidesaver: $(cat "$work/apps")"

step "apt-get remove"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq slidesaver >/dev/null
installed=0
left=$(while read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/files" || true)
[ -z "$left" ] || fail "left behind after removal: $left"
if gio info -a standard::content-type "$work/Check.scr" | grep >/dev/null x-slidesaver; then
  fail "the MIME type is still known after removal"
fi
echo "package-check: passed ($(basename "$deb"))"
