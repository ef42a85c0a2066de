#!/usr/bin/env bash
# Builds test binaries with a sanitizer in a folder of their own and runs them in the tests'
# private network namespace. First argument: asan (AddressSanitizer with UndefinedBehavior-
# Sanitizer, build-asan/) or tsan (ThreadSanitizer, build-tsan/); then the test targets
# (for example test_eucon). Each binary runs VELMAR_SANITIZE_REPEAT times (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?asan or tsan}
shift
case "$kind" in
  asan) option=-DVELMAR_SANITIZE=ON ;;
  tsan) option=-DVELMAR_TSAN=ON ;;
  *) echo "asan or tsan" >&2; exit 2 ;;
esac
build=$root/build-$kind
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMAR_BUILD_BENCH=OFF \
  "$option" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"${VELMAR_JOBS:-$(nproc)}" --target "$@"
VELMAR_HOST_NETNS=$(readlink /proc/self/ns/net)
export VELMAR_HOST_NETNS
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1}
repeat=${VELMAR_SANITIZE_REPEAT:-5}
for target in "$@"; do
  unshare --net -- bash -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen "$0" --gtest_repeat="$1" --gtest_brief=1' \
    "$build/bin/$target" "$repeat"
done
