#!/usr/bin/env bash
# Builds and runs the test suite headless.
#   scripts/test.sh             the whole suite, normal build (build/); the quick tests
#                               alone: ctest --test-dir build -L '^unit$'
#   scripts/test.sh --sanitize  the whole suite under AddressSanitizer and
#                               UndefinedBehaviorSanitizer (build-asan/)
#   scripts/test.sh --tsan      the transition engine and main-window tests under
#                               ThreadSanitizer (build-tsan/); any report fails the run
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export QT_QPA_PLATFORM=offscreen

# Configures (once) a build folder of its own for a sanitizer build, at optimisation
# level $3 (default 2).
configure() {
  local dir=$1 flags=$2 level=${3:-2}
  local generator=() launcher=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    # Line tables are all a sanitizer's reports need; full debug information makes these
    # builds, which CI makes from nothing, much slower to compile and link.
    cmake -S . -B "$dir" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O$level -g1 -DNDEBUG" \
      -DSLIDESAVER_BENCH=OFF "-DCMAKE_CXX_FLAGS=$flags" \
      "-DCMAKE_EXE_LINKER_FLAGS=$flags" >/dev/null
  fi
}

case "${1:-}" in
  "")
    bash scripts/build.sh
    ctest --test-dir build --output-on-failure -j2 --timeout 300
    ;;
  --sanitize)
    # -O1, as AddressSanitizer's own documentation advises: its reports are as good, and
    # this build, made from nothing at every CI run, compiles much faster than at -O2.
    configure build-asan \
      "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" 1
    # Set before building too: the test lists are read by running the test programs.
    # intercept_tls_get_addr=0: GCC 12's sanitizer runtime takes a dynamic TLS block that
    # starts 16 bytes into a page for one of an older glibc, which kept the block's place
    # and size in front of it, and reads the allocator's chunk header there instead; at exit
    # LeakSanitizer's tracer scans that made-up range and dies of SIGSEGV. Where a block
    # lands follows from the order of allocations, so an unrelated change can make a test
    # crash at every run (the main thread's block of Qt Multimedia's GStreamer plugin in
    # two clip tests). Without the interception the blocks are still scanned, as heap
    # reachable from the thread's TLS vector, and leaks are still reported.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0:suppressions=$root/scripts/sanitizers/asan.supp"
    export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cmake --build build-asan -j2
    ctest --test-dir build-asan --output-on-failure -j2 --timeout 900
    ;;
  --tsan)
    configure build-tsan "-fsanitize=thread -fno-omit-frame-pointer"
    # Qt is not built for ThreadSanitizer, so the ordering of its own thread pool (painting
    # splits large fills over it and joins on futexes) is invisible to it: accesses made by
    # uninstrumented libraries are ignored; our own code's accesses are all checked. The
    # suppressions name the libraries whose futex locks hide GStreamer's ordering.
    export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/scripts/sanitizers/tsan.supp"
    # The engine, the slide preparer and the window; the rest has no threads of its own.
    cmake --build build-tsan -j2 --target test_trans test_display test_slideshow test_app slidesaver
    # The tests labelled `threads` where they are registered (tests/CMakeLists.txt).
    ctest --test-dir build-tsan --output-on-failure -j2 --timeout 900 -L '^threads$'
    ;;
  *)
    echo "usage: scripts/test.sh [--sanitize|--tsan]" >&2
    exit 2
    ;;
esac
