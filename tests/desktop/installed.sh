#!/usr/bin/env bash
# Velmar installed, as a desktop sees it. Arguments: install|package, build folder,
# velmar-mimecheck.
#   install  `cmake --install` into a temporary prefix.
#   package  the Debian package built with CPack from the build folder, its control data
#            checked, unpacked into a scratch root.
# Then the tree (entry, icons, document types, metainfo, libraries) is checked and the program is
# started from there: it must find its libraries and its bridge service in the installed tree.
set -euo pipefail
mode=$1
build=$2
mimecheck=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

check_tree() {
  local prefix=$1 mimecheck=$2 id=org.velmar.Velmar
  local exe
  for exe in bin/Velmar bin/velmar-unitsim bin/velmar-serialsim libexec/BoltBridgeService; do
    [ -x "$prefix/$exe" ] || fail "$exe is not installed"
  done
  local lib
  for lib in VlUnit VlGui5 VlEuCon VlMidi; do
    [ -n "$(find "$prefix/lib" -path '*/velmar/lib'$lib'.so' -type f)" ] || fail "lib$lib.so is not in lib/velmar"
  done
  # Nothing of the tests comes along.
  [ -z "$(find "$prefix" -name 'test_*' -o -name '*StandIn*')" ] || fail "test programs were installed"

  # The program finds its libraries from its own folder, not from the build tree.
  local runpath
  runpath=$(readelf -d "$prefix/bin/Velmar" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case "$runpath" in
    '$ORIGIN/'*) ;;
    *) fail "bin/Velmar has the RUNPATH '$runpath'" ;;
  esac
  local resolved
  resolved=$(ldd "$prefix/bin/Velmar")
  if grep -q 'not found' <<<"$resolved"; then fail "unresolved libraries: $resolved"; fi
  local path
  for lib in VlUnit VlGui5 VlEuCon VlMidi; do
    path=$(sed -n "s/^[[:space:]]*lib$lib\.so => \([^ ]*\) .*/\1/p" <<<"$resolved")
    [ -n "$path" ] && [[ "$(realpath "$path")" == "$(realpath "$prefix")"/* ]] \
      || fail "lib$lib.so does not come from the installed tree: '$path'"
  done

  local share=$prefix/share
  desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
  appstreamcli validate --no-net --pedantic "$share/metainfo/$id.metainfo.xml" || fail "metainfo"
  [ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "scalable icon"
  xmllint --noout "$share/icons/hicolor/scalable/apps/$id.svg" || fail "the SVG icon does not parse"
  local size
  for size in 16 22 24 32 48 64 128 256; do
    file "$share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," \
      || fail "icon ${size}x${size}"
  done
  grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the entry names another icon"

  # The document types: the database built from the installed XML knows both, by extension in
  # any case and by the first bytes of files without one, under the names the program uses.
  xmllint --noout "$share/mime/packages/$id.xml" || fail "MIME XML"
  local mime=$work/mime-db
  rm -rf "$mime"; mkdir -p "$mime/mime/packages"
  cp "$share/mime/packages/$id.xml" "$mime/mime/packages/"
  local warnings
  # It says nothing unless the XML is wrong (and still ends with 0 then).
  warnings=$(XDG_DATA_DIRS="$mime" XDG_DATA_HOME="$mime" update-mime-database "$mime/mime" 2>&1)
  [ -z "$warnings" ] || fail "update-mime-database: $warnings"
  local settings_type profile_type
  { read -r settings_type; read -r profile_type; } < <("$mimecheck" types)
  grep -q "MimeType=$settings_type;$profile_type;" "$share/applications/$id.desktop" \
    || fail "the entry does not open $settings_type and $profile_type"
  local docs=$work/docs
  mkdir -p "$docs"
  printf '\x01\x2a\x00\x00\x00V\0e\0l\0m\0a\0r\0\0\0\x04\0\0\0\0\0\0\0\x05\0\0\0\x08\0\0\0\x01\0\0\0\x06\0\0\0\xff\x04\0\0\0' >"$docs/studio.vls"
  cp "$docs/studio.vls" "$docs/STUDIO.VLS"; cp "$docs/studio.vls" "$docs/studio-settings"
  printf 'program_name=Velmar\nprogram_ver=5.8.1.6\nfile_ver=1.2\n' >"$docs/room.vlprof"
  cp "$docs/room.vlprof" "$docs/Room.VlProf"; cp "$docs/room.vlprof" "$docs/room-profile"
  printf 'program_name=Other\n' >"$docs/other"
  local got expected
  got=$(XDG_DATA_DIRS="$mime:/usr/share" XDG_DATA_HOME="$work/nohome" "$mimecheck" of \
        "$docs/studio.vls" "$docs/STUDIO.VLS" "$docs/studio-settings" \
        "$docs/room.vlprof" "$docs/Room.VlProf" "$docs/room-profile" "$docs/other" | tr '\n' ' ')
  expected="$settings_type $settings_type $settings_type $profile_type $profile_type $profile_type text/plain "
  [ "$got" = "$expected" ] || fail "MIME types: got '$got', expected '$expected'"
}

start_installed() {
  local prefix=$1
  local run=$work/run
  mkdir -p "$run" "$work/config"; chmod 700 "$run"
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/config" \
    "$prefix/bin/Velmar" >"$work/velmar.log" 2>&1 &
  local pid=$! service="" i child
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/velmar.log" >&2; fail "the installed program ended"; }
    service=""
    for child in $(ps -o pid= --ppid "$pid" || true); do
      if [ "$(readlink "/proc/$child/exe" || true)" = "$(realpath "$prefix/libexec/BoltBridgeService")" ]; then
        service=$child
      fi
    done
    [ -n "$service" ] && break
    sleep 0.2
  done
  [ -n "$service" ] || { kill "$pid"; cat "$work/velmar.log" >&2; fail "the installed program did not start its service from libexec"; }
  # A second start hands over to the running copy and ends once that copy answered from its
  # event loop: later than the launch finished, so a copy that ended after start shows by now.
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/config" \
    timeout 60 "$prefix/bin/Velmar" >"$work/velmar2.log" 2>&1 \
    || { cat "$work/velmar.log" "$work/velmar2.log" >&2; kill "$pid" 2>/dev/null; fail "a second start was not handed over to the running copy"; }
  kill -0 "$pid" 2>/dev/null || { cat "$work/velmar.log" >&2; fail "the installed program ended after start"; }
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

case "$mode" in
install)
  cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" \
    || { cat "$work/install.log"; fail "cmake --install"; }
  check_tree "$work/prefix" "$mimecheck"
  start_installed "$work/prefix"
  echo "installed tree: ok"
  ;;
package)
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(find "$work/out" -maxdepth 1 -name 'velmar_*.deb')
  [ -n "$deb" ] || fail "no package in $work/out"
  dpkg-deb --info "$deb" >"$work/info"
  grep -q '^ Package: velmar$' "$work/info" || fail "package name"
  grep -q '^ Section: sound$' "$work/info" || fail "section"
  # The system libraries it needs, found by dpkg-shlibdeps.
  grep -q '^ Depends: .*libqt6widgets6' "$work/info" || { cat "$work/info"; fail "no dependency on Qt Widgets"; }
  # Installable here (a Debian 12 system): every dependency resolves.
  apt-get install --simulate -o Debug::NoLocking=1 "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "the package's dependencies do not resolve"; }
  dpkg-deb -x "$deb" "$work/root"
  check_tree "$work/root/usr" "$mimecheck"
  start_installed "$work/root/usr"
  echo "package $(basename "$deb"): ok"
  ;;
*)
  fail "mode install or package"
  ;;
esac
