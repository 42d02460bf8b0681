# shellcheck shell=bash
# What the benchmark scripts share; each sources it: . "$(dirname "$0")/common.sh"

# Ends the script (status 2) unless every FILE is an executable that was built.
#   need_built FILE...
need_built() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "$(basename "$0"): $tool is missing; build it first" >&2; exit 2; }
  done
}

# The run-time and the tool of BUILD_DIR, in $runtime and $saverpack, checked built.
#   use_build BUILD_DIR
use_build() {
  runtime=$1/src/slidesaver
  saverpack=$1/tools/saverpack/saverpack
  need_built "$runtime" "$saverpack"
}

# A fresh folder in $work, removed when the script ends (for scripts with nothing else to
# clean up).
#   make_work
make_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# Ends the script (status 2) unless every TOOL is installed.
#   need_installed TOOL...
need_installed() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is not installed" >&2; exit 2; }
  done
}

# The "slides" array of a manifest and the manifest's end: COUNT slides, taking the FILEs
# in turn.
#   slide_list COUNT FILE...
slide_list() {
  local count=$1 i sep
  shift
  local files=("$@")
  echo ' "slides": ['
  for ((i = 0; i < count; i++)); do
    sep=,
    if ((i == count - 1)); then sep=; fi
    echo "  {\"file\": \"${files[i % ${#files[@]}]}\"}$sep"
  done
  echo ']}'
}
