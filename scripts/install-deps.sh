#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, test and run slidesaver.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-image-formats-plugins qt6-qpa-plugins
  qt6-multimedia-dev libqt6multimedia6 qml6-module-qtmultimedia
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav fluid-soundfont-gm gstreamer1.0-tools
  libgstreamer1.0-dev
  libjpeg62-turbo-dev zlib1g-dev libxcb1-dev libxcb-shape0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps imagemagick fonts-dejavu-core
  pulseaudio pulseaudio-utils
  qt6-webengine-dev nodejs
  gsettings-desktop-schemas libglib2.0-bin x11-utils xdotool
  xscreensaver
  xdg-utils
  qt6-wayland libwayland-dev wayland-protocols plasma-wayland-protocols
  libxcb-screensaver0-dev libxcb-xinput-dev dbus
  sway mutter grim wtype
  clang libclang-rt-14-dev
  valgrind
  dpkg-dev lintian desktop-file-utils man-db shared-mime-info libglib2.0-bin
)

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Flash player (Ruffle) from the npm registry, at the version and checksum the lock
# file pins, into third_party/ruffle/node_modules; the build copies it beside the run-time.
# Debian's npm is a package of its own; a Node.js from elsewhere brings its own npm.
if ! command -v npm >/dev/null; then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$root/third_party/ruffle/node_modules/@ruffle-rs/ruffle/ruffle.js" ]; then
  npm ci --prefix "$root/third_party/ruffle" --ignore-scripts --no-audit --no-fund
fi
