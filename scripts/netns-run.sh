#!/usr/bin/env bash
# Runs inside the private network namespace made by scripts/test.sh: sets up the test links
# and runs ctest in the build folder given first; the rest goes to ctest.
set -euo pipefail
build=$1
shift
source "$(dirname "$0")/netns-links.sh"
export QT_QPA_PLATFORM=offscreen
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
