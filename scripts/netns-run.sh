#!/usr/bin/env bash
# Runs inside the private network namespace made by scripts/test.sh: sets up the test links
# and runs ctest in the build folder given first; the rest goes to ctest.
set -euo pipefail
build=$1
shift
ip link set lo up
ip link add vlt0 type veth peer name vlt1
ip addr add 10.77.0.1/24 dev vlt0
ip addr add 10.77.0.2/24 dev vlt1
ip link set vlt0 up
ip link set vlt1 up
export QT_QPA_PLATFORM=offscreen
XDG_CONFIG_HOME=$(mktemp -d)
# The program runs one copy per runtime folder: copies started by tests meet only each other.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_CONFIG_HOME XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"' EXIT
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
