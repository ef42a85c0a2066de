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
  for tool in xvfb-run import identify compare xwininfo unshare; do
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
  # Every unit's sections are built once the program switched meter channels on at it
  # ("sppmchn" or "sppmextchn"). Bounded.
  for _ in $(seq 1 120); do
    local n=0
    if [ "$count" -gt 0 ]; then
      n=$({ grep -o '^\[[0-9]*\] tcp .sppm[a-z]*chn' "$work/sim.log" 2>/dev/null || true; } | sort -u | wc -l)
    fi
    [ "$n" -ge "$count" ] && break
    sleep 0.5
  done
  # Taken once the window stopped changing (its sections built, its units' states shown): two
  # pictures in a row alike and not blank. Bounded; a window that never settles is taken as is.
  local shot=$work/shot.png last=$work/last.png settled=""
  for _ in $(seq 1 60); do
    # import waits for a click when no window has the name: only once the window is there.
    # Without units the program opens its device list over the main window, without a window
    # manager at the same place: the screen is what a user sees.
    if xwininfo -name Velmar >/dev/null 2>&1; then
      if [ "$count" -gt 0 ]; then
        import -window Velmar "$shot" 2>/dev/null || true
      else
        import -window root "$shot" 2>/dev/null || true
      fi
    fi
    if [ "$(identify -format "%k" "$shot" 2>/dev/null || echo 0)" -gt 1 ] && [ -f "$last" ] &&
      [ "$(compare -metric AE "$shot" "$last" null: 2>&1 || true)" = "0" ]; then
      settled=yes
      break
    fi
    [ -f "$shot" ] && mv -f "$shot" "$last"
    sleep 0.5
  done
  [ -n "$settled" ] || echo "people-shots.sh: $name never settled; taken as it was" >&2
  [ -f "$shot" ] || mv -f "$last" "$shot"
  cp "$shot" "$out/$name.png"
  echo "wrote $out/$name.png ($(identify -format "%wx%h" "$out/$name.png"))"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}

shot empty-window 0 KALO ""
shot two-units 2 KALO "Stage"
shot sixteen-units 16 KALO "Stage"
shot long-names 2 KALO "Control Room R"
shot lyrast 1 LYRAST "Headphones"
