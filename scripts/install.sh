#!/usr/bin/env bash
# Builds and installs slidesaver, saverpack and their manual pages under PREFIX
# (default /usr/local): PREFIX/bin and PREFIX/share/man/man1.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="${1:-/usr/local}"
bash scripts/build.sh
cmake --install build --prefix "$prefix"
