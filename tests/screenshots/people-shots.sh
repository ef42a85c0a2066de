#!/usr/bin/env bash
# Pictures of the real program's main window for people to look at: started with no unit, with
# 2 and with 16 emulated units, with long unit names, and a LYRAST's sections. Runs as root,
# inside a private network namespace (the program broadcasts on every interface), under Xvfb.
#
#   tests/screenshots/people-shots.sh [outdir]   # default $build/screenshots/people
#
# Each picture: velmar-unitsim plays the units on the addresses of a veth pair (alternating
# ends, so each hears the program's discovery broadcast sent on the other end); the program, with a fresh configuration folder whose preference "Devices"
# lists them, finds and connects them by itself; the window is taken with ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELMAR_BUILD_DIR:-$root/build}
out=${1:-$build/screenshots/people}

if [ "${2:-}" != "--inside" ]; then
  [ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=VELMAR_BUILD_DIR "$0" "$@"
  for tool in xvfb-run import identify xwininfo unshare; do
    command -v "$tool" >/dev/null || { echo "people-shots.sh: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
  done
  exec unshare --net -- bash "$0" "$out" --inside
fi
if [ "${2:-}" = "--inside" ] && [ "${3:-}" != "--under-x" ]; then
  ip link set lo up
  ip link add vlt0 type veth peer name vlt1
  ip link set vlt0 up
  ip link set vlt1 up
  # Units on both ends of the pair: each hears the program's broadcast on the other end.
  for i in $(seq 1 16); do
    ip addr add "10.77.0.$i/24" dev "vlt$((i % 2))"
  done
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash "$0" "$out" --inside --under-x
fi

mkdir -p "$out"
# shot NAME COUNT TYPE UNITNAME
shot() {
  local name=$1 count=$2 type=$3 unitname=$4
  local work sim_pid="" app_pid="" devices=""
  work=$(mktemp -d)
  export XDG_CONFIG_HOME=$work/config
  mkdir -p "$XDG_CONFIG_HOME/Velmar"
  for i in $(seq 1 "$count"); do
    devices+="${devices:+, }10.77.0.$i, $((7000 + i))"
  done
  printf '[General]\nDevices=%s\n' "$devices" > "$XDG_CONFIG_HOME/Velmar/Velmar.conf"
  if [ "$count" -gt 0 ]; then
    "$build/bin/velmar-unitsim" --type "$type" --count "$count" --address 10.77.0.1 --address-step \
      --serial 7001 --name "$unitname" --unit-id 1 --verbose </dev/null >"$work/sim.log" 2>&1 &
    sim_pid=$!
  fi
  QT_QPA_PLATFORM=xcb "$build/bin/Velmar" >"$work/app.log" 2>&1 &
  app_pid=$!
  # Taken once the window shows what it must, not after a fixed time: the first units' boxes
  # with their strips' meters (velmar-shotcheck; at most two boxes fit beside each other whole),
  # or without units the device list the program opens. Bounded; each pass takes a new picture.
  # import waits for a click when no window has the name: only once the window is there.
  # Without units the device list lies over the main window (no window manager places it): the
  # picture is the screen, which is what a user sees.
  local shot=$work/shot.png shown="" boxes=$((count < 2 ? count : 2))
  for _ in $(seq 1 120); do
    kill -0 "$app_pid" 2>/dev/null || { echo "Velmar ended early:" >"$work/check.log"; cat "$work/app.log" >>"$work/check.log"; break; }
    rm -f "$shot"
    if [ "$count" -gt 0 ]; then
      xwininfo -name Velmar >/dev/null 2>&1 && import -window Velmar "$shot" 2>/dev/null &&
        "$build/bin/velmar-shotcheck" "$shot" "$boxes" 8 $((16 * boxes)) >"$work/check.log" 2>&1 &&
        shown=yes && break
    else
      xwininfo -name "Device List" >/dev/null 2>&1 && import -window root "$shot" 2>/dev/null &&
        [ "$(identify -format "%k" "$shot" 2>/dev/null || echo 0)" -gt 1 ] && shown=yes && break
    fi
    sleep 0.5
  done
  if [ -n "$shown" ]; then
    cp "$shot" "$out/$name.png"
    echo "wrote $out/$name.png ($(identify -format "%wx%h" "$out/$name.png"))"
  else
    echo "people-shots.sh: $name never showed its window whole:" >&2
    cat "$work/check.log" >&2 2>/dev/null || true
  fi
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  [ -n "$shown" ]
}

shot empty-window 0 KALO ""
shot two-units 2 KALO "Stage"
shot sixteen-units 16 KALO "Stage"
shot long-names 2 KALO "Control Room R"
shot lyrast 1 LYRAST "Headphones"
