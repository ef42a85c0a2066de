#!/usr/bin/env bash
# Runs inside the private network namespace made by scripts/test.sh: sets up the test links
# and runs ctest in the build folder given first; the rest goes to ctest.
set -euo pipefail
build=$1
shift
source "$(dirname "$0")/netns-links.sh"
export QT_QPA_PLATFORM=offscreen
XDG_CONFIG_HOME=$(mktemp -d)
# The program runs one copy per runtime folder: copies started by tests meet only each other.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_CONFIG_HOME XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"' EXIT
cd "$build"
# VELMAR_TEST_JOBS: how many tests at once (scripts/stress-tests.sh runs twice the cores). A run
# that finds no test (a filter that matches none, a folder configured without the tests) fails.
ctest --output-on-failure --no-tests=error --parallel "${VELMAR_TEST_JOBS:-$(nproc)}" "$@"
