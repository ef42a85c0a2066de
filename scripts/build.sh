#!/usr/bin/env bash
# Configures and builds everything into build/ (or $VELMAR_BUILD_DIR). Extra arguments go to cmake.
# ccache is used where the machine has it; VELMAR_JOBS caps the parallel jobs (default: all cores);
# VELMAR_BUILD_TARGETS (names split by spaces) builds only those targets and what they need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMAR_BUILD_DIR:-$root/build}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so a second clone of the tree hits the same cache entries.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
elif [ $# -gt 0 ]; then
  cmake "$build" "$@"
fi
targets=()
[ -n "${VELMAR_BUILD_TARGETS:-}" ] && read -r -a targets <<<"$VELMAR_BUILD_TARGETS"
cmake --build "$build" --parallel "${VELMAR_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
