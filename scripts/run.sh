#!/usr/bin/env bash
# Installs what is needed, builds, and starts Velmar. Arguments go to the program
# (for example a settings file). Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VELMAR_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/Velmar" "$@"
fi
exec "$build/bin/Velmar" "$@"
