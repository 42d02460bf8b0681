#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs one of them.
#   scripts/fuzz.sh TARGET SECONDS     TARGET: package_reader, manifest or registry
# The corpus grows in build-fuzz/fuzz/corpus/TARGET (seeded from our own writers); a
# crash leaves its input in build-fuzz/fuzz/crashes/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh package_reader|manifest|registry SECONDS" >&2
  exit 2
fi
target="${1#fuzz_}"
seconds="$2"
case "$target" in
  package_reader) corpus=package dict=package ;;
  manifest) corpus=manifest dict=manifest ;;
  registry) corpus=registry dict=registry ;;
  *) echo "scripts/fuzz.sh: unknown target $1" >&2; exit 2 ;;
esac

build=build-fuzz
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DSLIDESAVER_FUZZ=ON -DSLIDESAVER_TESTS=OFF \
    -DSLIDESAVER_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j2 --target "fuzz_$target"

work="$build/fuzz"
mkdir -p "$work/corpus/$target" "$work/crashes"
export QT_QPA_PLATFORM=offscreen
"$work/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
  -rss_limit_mb=2048 -dict="fuzz/$dict.dict" -artifact_prefix="$work/crashes/" \
  "$work/corpus/$target" "$work/seeds/$corpus"
