#!/usr/bin/env bash
# A screenshot of the real program's main window with two emulated units connected, for people
# to look at. Runs as root without a display (CI-like machines), inside a private network
# namespace, so the program's discovery broadcasts never leave the machine.
#
#   tests/screenshots/main-window.sh            # writes $build/screenshots/main-window.png
#
# It installs what is needed, builds, and runs the ctest "screenshot_main_window" in the
# namespace (scripts/test.sh, which sets up the links with scripts/netns-run.sh). That test,
# part of every suite run, calls this script again with --in-namespace; it fails unless the
# picture shows both units' boxes with their strips (velmar-shotcheck). The build folder is
# $VELMAR_BUILD_DIR or build/.
#
# Inside: velmar-unitsim plays two KALO units on the veth pair (10.77.0.1 and 10.77.0.2); the
# program, started under Xvfb with a fresh configuration folder, finds them with its discovery
# broadcast and connects them by itself because the preference "Devices" lists them (as after a
# session in which they were connected); the window sizes itself to its content and is taken
# with ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ "${1:-}" != "--in-namespace" ] && [ "${1:-}" != "--under-x" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=VELMAR_BUILD_DIR "$0" "$@"
  fi
  "$root/scripts/test.sh" -R '^screenshot_main_window$'
  echo "main window: ${VELMAR_BUILD_DIR:-$root/build}/screenshots/main-window.png"
  exit 0
fi

if [ "$1" = "--in-namespace" ]; then
  build=$2
  out=$3
  # Never outside a private namespace: the program broadcasts on every interface.
  if [ -z "${VELMAR_HOST_NETNS:-}" ] || [ "$(readlink /proc/self/ns/net)" = "$VELMAR_HOST_NETNS" ]; then
    echo "main-window.sh: not inside the private network namespace" >&2
    exit 2
  fi
  for tool in xvfb-run import; do
    command -v "$tool" >/dev/null || { echo "main-window.sh: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
  done
  for prog in "$build/bin/Velmar" "$build/bin/velmar-unitsim" "$build/bin/velmar-shotcheck"; do
    [ -x "$prog" ] || { echo "main-window.sh: $prog is not built" >&2; exit 2; }
  done
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" bash "$0" --under-x "$build" "$out"
fi

# --- Under Xvfb, inside the namespace --------------------------------------------------------
build=$2
out=$3
work=$(mktemp -d)
sim_pid=""
app_pid=""
cleanup() {
  set +e
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; fi
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A configuration of our own: the two units are the devices of the last session.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Velmar"
cat > "$XDG_CONFIG_HOME/Velmar/Velmar.conf" <<'EOF'
[General]
Devices=10.77.0.1, 7001, 10.77.0.2, 7002
EOF

# Two units, each on its own address of the veth pair.
"$build/bin/velmar-unitsim" --type KALO --count 2 --address 10.77.0.1 --address-step \
  --serial 7001 --name "Stage" --unit-id 1 --verbose </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!

export QT_QPA_PLATFORM=xcb
"$build/bin/Velmar" >"$work/app.log" 2>&1 &
app_pid=$!

# A unit is connected once it hears the protocol from the program; its sections are built once
# the editor switched meter channels on at it ("sppmchn"). Both waits are bounded: a unit that
# never connects ends them, and so does a program without sections.
heard() {
  grep -q "^\[0\] tcp .$1" "$work/sim.log" && grep -q "^\[1\] tcp .$1" "$work/sim.log"
}
wait_for() {
  local tries=$1 word=$2
  for _ in $(seq 1 "$tries"); do
    heard "$word" && return 0
    kill -0 "$app_pid" 2>/dev/null || { echo "main-window.sh: Velmar ended early" >&2; cat "$work/app.log" >&2; exit 1; }
    sleep 0.5
  done
  return 1
}
if ! wait_for 120 "gdevinfo"; then
  echo "main-window.sh: the units did not connect; the emulator saw:" >&2
  tail -n 40 "$work/sim.log" >&2
  exit 1
fi
wait_for 40 "sppm" || echo "main-window.sh: no meters switched on (no AD or DA section?)"

# The picture is taken once the window shows what it must, not after a fixed time: each KALO
# unit brings 8 AD and 8 DA strips, each with a meter, so both units' boxes hold their 8 AD
# strips at least and the picture all 32 bars (velmar-shotcheck). At most 60 s.
shot=$work/main-window.png
shown=""
for _ in $(seq 1 120); do
  kill -0 "$app_pid" 2>/dev/null || { echo "main-window.sh: Velmar ended early" >&2; cat "$work/app.log" >&2; exit 1; }
  rm -f "$shot"
  import -window Velmar "$shot" 2>/dev/null || import -window root "$shot" 2>/dev/null || true
  colours=$(identify -format "%k" "$shot" 2>/dev/null || echo 0)
  if [ "${colours:-0}" -gt 1 ] && "$build/bin/velmar-shotcheck" "$shot" 2 8 32 >"$work/check.log" 2>&1; then
    shown=yes
    break
  fi
  sleep 0.5
done
# Written whole under its name, so that a reader never sees half a picture.
mkdir -p "$(dirname "$out")"
cp "$shot" "$out.$$" 2>/dev/null && mv -f "$out.$$" "$out"
if [ -z "$shown" ]; then
  echo "main-window.sh: $out never showed both units' strips and meters (${colours:-0} colours):" >&2
  cat "$work/check.log" >&2 2>/dev/null
  exit 1
fi
echo "wrote $out ($(identify -format "%wx%h" "$out"), $colours colours)"
cat "$work/check.log"
