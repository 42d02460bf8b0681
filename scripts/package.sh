#!/usr/bin/env bash
# Builds the Debian package slidesaver_VERSION_amd64.deb into OUT_DIR (default out/package)
# from the build tree BUILD_DIR (default build/), configured for /usr: the run-time then
# records /usr/libexec/slidesaver as its Flash helper's place. Only the file that records it
# and the programs' links are rebuilt when the tree was configured for another prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out="$(realpath -m "${OUT_DIR:-out/package}")"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
else
  bash scripts/build.sh -DCMAKE_INSTALL_PREFIX=/usr
fi
# The package holds the Flash helper and its player: without them it is not made.
cmake --build "$build" -j2 --target slidesaver saverpack slidesaver-idle slidesaver-flashhost \
  flashplayer_files
if [ ! -f "$build/src/flashplayer/ruffle/ruffle.js" ]; then
  echo "package.sh: the Flash player is missing from $build/src/flashplayer; run" \
    "scripts/install-deps.sh and build again" >&2
  exit 1
fi
mkdir -p "$out"
# The same date in every file of one commit's package.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
export SOURCE_DATE_EPOCH
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || {
  cat "$out/cpack.log" >&2
  exit 1
}
rm -rf "$out/_CPack_Packages"
ls "$out"/slidesaver_*.deb
