#!/usr/bin/env bash
# The Debian package as a packager builds it: without the tests (-DVELMAR_BUILD_TESTS=OFF), then
# the README's cpack command. It must still hold what the README and the package's description
# promise (the program, its service, the unit emulator and the serial peer with their manual
# pages) and nothing of the tests, and carry the version of the changelog's newest entry: the
# program's version and the revision kept beside the changelog.
# Argument: a build folder. An existing one (CI's, after its tests) is reconfigured without the
# tests, which rebuilds nothing the package holds, and gets its own configuration back at the
# end, even on failure: its next build regenerates it as it was, tests included. A new one is
# configured and built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:?a build folder}")
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -f "$build/CMakeCache.txt" ]; then
  cp "$build/CMakeCache.txt" "$work/CMakeCache.txt"
  # Copied back, so it is newer than the build files made without the tests: the next build
  # regenerates them.
  trap 'cp "$work/CMakeCache.txt" "$build/CMakeCache.txt"; rm -rf "$work"' EXIT
fi
VELMAR_BUILD_DIR=$build bash "$root/scripts/build.sh" -DVELMAR_BUILD_TESTS=OFF
rm -f "$build"/velmar_*.deb
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
mapfile -t debs < <(find "$build" -maxdepth 1 -name 'velmar_*.deb')
[ "${#debs[@]}" -eq 1 ] || fail "expected one package in $build, found ${#debs[@]}"
deb=${debs[0]}

revision=$(cat "$root/data/package/revision")
newest=$(sed -n '1s/^velmar (\([^)]*\)) .*/\1/p' "$root/data/package/changelog")
version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "$newest" ] || fail "the package is version '$version', the changelog's newest entry '$newest'"
[[ "$version" == *-"$revision" ]] || fail "the package's version '$version' has not the revision $revision"

dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
for file in bin/Velmar bin/velmar-unitsim bin/velmar-serialsim libexec/velmar/BoltBridgeService \
            share/man/man1/Velmar.1.gz share/man/man1/velmar-unitsim.1.gz \
            share/man/man1/velmar-serialsim.1.gz share/man/man8/BoltBridgeService.8.gz \
            share/doc/velmar/changelog.Debian.gz; do
  grep -qx "\./usr/$file" "$work/contents" || fail "the package lacks /usr/$file"
done
! grep -E '/(test_[^/]*|[^/]*StandIn[^/]*)$' "$work/contents" || fail "test programs are in the package"
echo "packagers' package $(basename "$deb"): ok"
