#!/usr/bin/env bash
# Builds chosen test programs with a sanitizer in a folder of their own and runs them as
# scripts/test.sh runs the suite (private network namespace, ctest). First argument: asan
# (AddressSanitizer with UndefinedBehaviorSanitizer, build-asan/) or tsan (ThreadSanitizer,
# build-tsan/); then the test targets (for example test_eucon), and any -D options for cmake.
# Only those programs and what they need are built. Each program runs until it fails, at most
# VELMAR_SANITIZE_REPEAT times (default 5). Any sanitizer report fails its program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?asan or tsan}
shift
case "$kind" in
  asan) option=-DVELMAR_SANITIZE=ON ;;
  tsan) option=-DVELMAR_TSAN=ON ;;
  *) echo "asan or tsan" >&2; exit 2 ;;
esac
cmake_args=()
targets=()
for arg in "$@"; do
  case "$arg" in
    -D*) cmake_args+=("$arg") ;;
    *) targets+=("$arg") ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || { echo "name the test targets" >&2; exit 2; }
export VELMAR_BUILD_DIR=$root/build-$kind
export VELMAR_BUILD_TARGETS="${targets[*]}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DVELMAR_BUILD_BENCH=OFF "$option" ${cmake_args[@]+"${cmake_args[@]}"}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1}
names=$(IFS='|'; echo "${targets[*]}")
"$root/scripts/test.sh" -R "^($names)\$" --repeat "until-fail:${VELMAR_SANITIZE_REPEAT:-5}"
