#!/usr/bin/env bash
# Builds and installs slidesaver, saverpack and their manual pages under PREFIX
# (default /usr/local): PREFIX/bin, PREFIX/share/man/man1, and the Flash helper with its
# player in PREFIX/libexec/slidesaver. The build is configured for PREFIX, because the
# run-time records where the helper is installed (for savers copied out of PREFIX).
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="$(realpath -m "${1:-/usr/local}")"
bash scripts/build.sh "-DCMAKE_INSTALL_PREFIX=$prefix"
cmake --install build --prefix "$prefix"
