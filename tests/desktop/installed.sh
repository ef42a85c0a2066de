#!/usr/bin/env bash
# Velmar installed, as a desktop sees it. Arguments: install|package, build folder,
# velmar-mimecheck, source folder.
#   install  the README's install steps, word for word, into a temporary prefix; then a file
#            manager's view of that prefix (MIME and desktop databases) must offer Velmar for
#            both document types. The build tree's programs must not search the current folder.
#   package  the Debian package built with the README's cpack command (into the build folder),
#            its control data checked, lintian's errors and warnings refused, unpacked into a
#            scratch root.
# Then the tree (entry, icons, document types, metainfo, manual pages, libraries) is checked and
# the program is started from there: it must find its libraries and its bridge service in the
# installed tree.
set -euo pipefail
mode=$1
build=$(realpath "$2")
mimecheck=$3
source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The RUNPATH or RPATH of an ELF file, empty when it has none.
search_path() {
  readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p'
}

# No entry of a search path may be empty: the loader reads it as the current folder.
check_search_path() {
  local file=$1 path
  path=$(search_path "$file")
  [ -z "$path" ] && return 0
  case ":$path:" in
    *::*) fail "$file searches the current folder: '$path'" ;;
  esac
}

check_tree() {
  local prefix=$1 mimecheck=$2 id=org.velmar.Velmar
  local exe
  for exe in bin/Velmar bin/velmar-unitsim bin/velmar-serialsim libexec/velmar/BoltBridgeService; do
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
  runpath=$(search_path "$prefix/bin/Velmar")
  case "$runpath" in
    '$ORIGIN/'*) ;;
    *) fail "bin/Velmar has the RUNPATH '$runpath'" ;;
  esac
  for exe in bin/Velmar bin/velmar-unitsim bin/velmar-serialsim libexec/velmar/BoltBridgeService; do
    check_search_path "$prefix/$exe"
  done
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

  # A manual page for each program, naming the environment it reads; Debian's copyright file
  # and changelog.
  local page
  for page in man1/Velmar.1 man1/velmar-unitsim.1 man1/velmar-serialsim.1 man8/BoltBridgeService.8; do
    gzip -t "$share/man/$page.gz" || fail "manual page $page"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/$page.gz" >"$work/page.txt" 2>"$work/page.err" \
      || fail "man $page"
    [ ! -s "$work/page.err" ] || { cat "$work/page.err" >&2; fail "man warns about $page"; }
    grep -q "^OPTIONS" "$work/page.txt" || fail "$page has no options"
  done
  local variable
  for variable in VELMAR_SERIAL_PORTS VELMAR_EUCON_LIBRARY VELMAR_LANEDRIVER_SIM; do
    zgrep -q "^\.B $variable\$" "$share/man/man1/Velmar.1.gz" || fail "Velmar(1) does not name $variable"
  done
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    "$share/doc/velmar/copyright" || fail "copyright file"
  local entry
  entry=$(zcat "$share/doc/velmar/changelog.Debian.gz" | head -1)
  [[ "$entry" == "velmar ($package_version) "* ]] \
    || fail "the changelog's newest entry is '$entry', not $package_version"
  # The metainfo's release is the changelog's newest: its version on its day.
  local day
  day=$(date -u -d "$(zcat "$share/doc/velmar/changelog.Debian.gz" | sed -n 's/^ -- .*  //p' | head -1)" +%Y-%m-%d)
  grep -q "<release version=\"$version\" date=\"$day\"/>" "$share/metainfo/$id.metainfo.xml" \
    || fail "the metainfo's release is not $version of $day"
  # What the desktop and the package say the program does matches the README: no Thunderbolt.
  ! grep -qi thunderbolt "$share/metainfo/$id.metainfo.xml" "$share/applications/$id.desktop" \
    || fail "the metainfo or the entry promise Thunderbolt units"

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
      if [ "$(readlink "/proc/$child/exe" || true)" = "$(realpath "$prefix/libexec/velmar/BoltBridgeService")" ]; then
        service=$child
      fi
    done
    [ -n "$service" ] && break
    sleep 0.2
  done
  [ -n "$service" ] || { kill "$pid"; cat "$work/velmar.log" >&2; fail "the installed program did not start its service from libexec/velmar"; }
  # A second start hands over to the running copy and ends once that copy answered from its
  # event loop: later than the launch finished, so a copy that ended after start shows by now.
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/config" \
    timeout 60 "$prefix/bin/Velmar" >"$work/velmar2.log" 2>&1 \
    || { cat "$work/velmar.log" "$work/velmar2.log" >&2; kill "$pid" 2>/dev/null; fail "a second start was not handed over to the running copy"; }
  kill -0 "$pid" 2>/dev/null || { cat "$work/velmar.log" >&2; fail "the installed program ended after start"; }
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

# The README's commands, with the build folder and the prefix of this test.
readme_install_steps() {
  local prefix=$1
  # The indented block of the "Installing" section.
  awk '/^## /{inside = ($0 == "## Installing")} inside && /^    [^ ]/{print substr($0, 5); found = 1; next}
       found && inside && /^$/{exit}' "$source/README.md" \
    | sed -e "s#/usr/local#$prefix#g" -e "s#--install build #--install $build #"
}

# The application a file manager offers for a file, asked as GLib's file managers ask (from the
# desktop database, mimeinfo.cache) and as xdg-utils ask, from nothing but the prefix's
# databases. The prefix's bin/ is on the PATH as /usr/local/bin is (the entry's TryExec).
check_offered() {
  local prefix=$1 file=$2 id=org.velmar.Velmar
  local home=$work/home
  mkdir -p "$home"
  local clean=(env -i PATH="$prefix/bin:$PATH" HOME="$home" LC_ALL=C.UTF-8 XDG_DATA_HOME="$home/data"
               XDG_CONFIG_HOME="$home/config" XDG_CONFIG_DIRS="$home/etc")
  local type gio_app xdg_app
  type=$("${clean[@]}" XDG_DATA_DIRS="$prefix/share:/usr/share" gio info -a standard::content-type "$file" \
         | sed -n 's/^ *standard::content-type: //p')
  gio_app=$("${clean[@]}" XDG_DATA_DIRS="$prefix/share" gio mime "$type" | sed -n 's/^Default application for .*: //p')
  xdg_app=$("${clean[@]}" XDG_DATA_DIRS="$prefix/share" xdg-mime query default "$type")
  [ "$gio_app" = "$id.desktop" ] && [ "$xdg_app" = "$id.desktop" ] \
    || fail "$(basename "$file") ($type): offered '$gio_app' (GLib), '$xdg_app' (xdg-mime), not $id.desktop"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
# The package's version: the program's and the revision kept beside the changelog.
package_version=$version-$(cat "$source/data/package/revision")

case "$mode" in
install)
  # The build tree's programs and the libraries they load do not search the folder they are
  # started in.
  for file in Velmar BoltBridgeService velmar-unitsim velmar-serialsim; do
    check_search_path "$build/bin/$file"
  done
  for file in $(ldd "$build/bin/Velmar" | sed -n 's/^[[:space:]]*libVl[^ ]* => \([^ ]*\) .*/\1/p'); do
    check_search_path "$file"
  done
  prefix=$work/prefix
  mapfile -t steps < <(readme_install_steps "$prefix")
  [ "${#steps[@]}" -ge 3 ] && [[ "${steps[0]}" == "cmake --install $build --prefix $prefix" ]] \
    || fail "the README's install steps: ${steps[*]}"
  for step in "${steps[@]}"; do
    echo "+ $step"
    bash -c "$step" >"$work/step.log" 2>&1 || { cat "$work/step.log"; fail "README step: $step"; }
  done
  check_tree "$prefix" "$mimecheck"
  # The documents check_tree made, with and without their extensions.
  for file in studio.vls studio-settings room.vlprof room-profile; do
    check_offered "$prefix" "$work/docs/$file"
  done
  start_installed "$prefix"
  echo "installed tree: ok"
  ;;
package)
  # The README's command, started elsewhere: the package lands in the build folder and nothing
  # in the folder cpack was started in.
  grep -qF 'cpack -G DEB --config build/CPackConfig.cmake' "$source/README.md" || fail "README's cpack command"
  rm -f "$build"/velmar_*.deb
  mkdir -p "$work/started-here"
  (cd "$work/started-here" && cpack -G DEB --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack"; }
  [ -z "$(ls -A "$work/started-here")" ] || fail "cpack left $(ls -A "$work/started-here") where it was started"
  deb=$(find "$build" -maxdepth 1 -name "velmar_${package_version}_*.deb")
  [ -n "$deb" ] || fail "no package velmar_${package_version}_*.deb in $build: $(ls "$build"/*.deb)"
  dpkg-deb --info "$deb" >"$work/info"
  # A package with a new revision replaces an installed one of the same program version.
  grep -q "^ Version: $package_version\$" "$work/info" || fail "the package's version is not $package_version"
  grep -q '^ Package: velmar$' "$work/info" || fail "package name"
  grep -q '^ Section: sound$' "$work/info" || fail "section"
  # The system libraries it needs, found by dpkg-shlibdeps.
  grep -q '^ Depends: .*libqt6widgets6' "$work/info" || { cat "$work/info"; fail "no dependency on Qt Widgets"; }
  # Debian's own checks: no error or warning (informational notes are listed).
  lintian_rc=0
  lintian -EvI --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_rc=$?
  cat "$work/lintian.log"
  [ "$lintian_rc" -eq 0 ] && ! grep -q '^[EW]: ' "$work/lintian.log" \
    || fail "lintian found errors or warnings (exit $lintian_rc)"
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
