#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite inside a private network
# namespace (loopback plus one veth pair 10.77.0.1/24 - 10.77.0.2/24): nothing a test sends can
# leave the machine. Extra arguments go to ctest (for example -R pattern).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VELMAR_BUILD_DIR:-$root/build}
# The test main compares its namespace with this one and refuses to run in it.
VELMAR_HOST_NETNS=$(readlink /proc/self/ns/net)
export VELMAR_HOST_NETNS
if [ "$(id -u)" -eq 0 ]; then
  exec unshare --net -- bash "$root/scripts/netns-run.sh" "$build" "$@"
else
  # The caller's VELMAR_ variables (the table guards' _WRITE and _DUMP among them) and sanitizer
  # options reach the tests through sudo, which keeps only those named.
  keep=$(compgen -e | grep -E '^(VELMAR_[A-Za-z0-9_]+|[A-Z]+SAN_OPTIONS)$' | paste -sd, -)
  exec sudo --preserve-env="$keep" unshare --net -- bash "$root/scripts/netns-run.sh" "$build" "$@"
fi
