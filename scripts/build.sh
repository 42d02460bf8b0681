#!/usr/bin/env bash
# Configures (once) and builds everything into build/. Arguments are passed to CMake's
# configure step, which then runs again (scripts/install.sh passes the prefix this way).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# ccache, where installed, makes rebuilds in several checkouts of the tree cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B build "$@"
fi
cmake --build build -j2

# Said last, where it is seen: without the player, Flash slides cannot play.
player=build/src/flashplayer
if [ ! -x "$player/slidesaver-flashhost" ] || [ ! -f "$player/ruffle/ruffle.js" ]; then
  echo >&2
  echo "NOTE: the Flash player is not built (no $player/slidesaver-flashhost or" >&2
  echo "      $player/ruffle/ruffle.js): savers with Flash slides will report the missing" >&2
  echo "      player and end with status 3. Run scripts/install-deps.sh, then build again." >&2
fi
