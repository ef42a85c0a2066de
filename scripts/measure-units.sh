#!/usr/bin/env bash
# Measures the real program against N emulated KALO units (16 by default), meters moving on
# every channel: the time from start until every unit meters (and the program's CPU time until
# then), then the program's CPU share (percent of one core) and resident memory over a steady
# stretch.
#
#   scripts/measure-units.sh [UNITS] [SECONDS]      # needs root (private network namespace)
#
# Runs inside a private network namespace under Xvfb, with a fresh configuration folder that
# lists the units as the devices of the last session, so the program connects them by itself.
# The units sit on loopback addresses 127.0.1.1.. (a unit on a loopback address hears every
# discovery broadcast). Build first (scripts/build.sh); the build folder is $VELMAR_BUILD_DIR
# or build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMAR_BUILD_DIR:-$root/build}
units=${1:-16}
seconds=${2:-20}

if [ "${MEASURE_UNITS_STAGE:-}" = "" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=VELMAR_BUILD_DIR "$0" "$@"
  fi
  for prog in "$build/bin/Velmar" "$build/bin/velmar-unitsim"; do
    [ -x "$prog" ] || { echo "measure-units.sh: $prog is not built (scripts/build.sh)" >&2; exit 2; }
  done
  command -v xvfb-run >/dev/null || { echo "measure-units.sh: xvfb-run is missing (scripts/deps.sh)" >&2; exit 2; }
  export MEASURE_UNITS_STAGE=namespace
  exec unshare --net -- "$0" "$@"
fi

if [ "$MEASURE_UNITS_STAGE" = "namespace" ]; then
  # The program broadcasts its discovery on interfaces that have a broadcast address; units on
  # loopback addresses hear it.
  source "$root/scripts/netns-links.sh"
  export MEASURE_UNITS_STAGE=x
  exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$@"
fi

# --- Inside the namespace, under Xvfb --------------------------------------------------------
work=$(mktemp -d)
sim_pid=""
app_pid=""
cleanup() {
  set +e
  exec 3>&- 2>/dev/null
  for pid in $app_pid $sim_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ -n "${MEASURE_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Velmar"
devices=""
for u in $(seq 1 "$units"); do
  devices+="${devices:+, }127.0.1.$u, $((7000 + u))"
done
printf '[General]\nDevices=%s\n' "$devices" >"$XDG_CONFIG_HOME/Velmar/Velmar.conf"

# The emulator reads its commands from a pipe kept open for the whole run.
mkfifo "$work/sim.in"
"$build/bin/velmar-unitsim" --type KALO --count "$units" --address 127.0.1.1 --address-step \
  --serial 7001 --name "Stage" --unit-id 1 --verbose <"$work/sim.in" >"$work/sim.log" 2>&1 &
sim_pid=$!
exec 3>"$work/sim.in"
for u in $(seq 0 $((units - 1))); do
  echo "ramp $u * -60 -6 8" >&3
done

now_ms() { date +%s%3N; }
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
export QT_QPA_PLATFORM=xcb
start=$(now_ms)
"$build/bin/Velmar" >"$work/app.log" 2>&1 &
app_pid=$!

# Every unit meters once the program switched meter channels on at it ("sppmchn" or "sppmextchn").
metering() {
  local n
  n=$(grep -o '^\[[0-9]*\] tcp .sppm[a-z]*chn' "$work/sim.log" | sort -u | wc -l)
  [ "$n" -ge "$units" ]
}
for _ in $(seq 1 1200); do
  metering && break
  kill -0 "$app_pid" 2>/dev/null || { echo "measure-units.sh: Velmar ended early" >&2; cat "$work/app.log" >&2; exit 1; }
  sleep 0.05
done
if ! metering; then
  echo "measure-units.sh: not every unit meters after 60 s; the emulator saw:" >&2
  tail -n 20 "$work/sim.log" >&2
  exit 1
fi
ready=$(now_ms)
# On a shared machine the wait depends on the load; the program's own CPU time does less.
ready_ticks=$(ticks)

# Settle, then measure a steady stretch.
sleep 3
t0=$(ticks)
s0=$(now_ms)
sleep "$seconds"
t1=$(ticks)
s1=$(now_ms)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status")
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$app_pid/status")
threads=$(awk '/^Threads/ {print $2}' "/proc/$app_pid/status")

awk -v u="$units" -v start="$((ready - start))" -v t="$((t1 - t0))" -v hz="$hz" -v ms="$((s1 - s0))" \
  -v st="$ready_ticks" -v rss="$rss" -v hwm="$hwm" -v th="$threads" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  printf "units               %d\n", u
  printf "start to metering   %.2f s\n", start / 1000
  printf "start CPU time      %.2f s\n", st / hz
  printf "steady CPU          %.1f %% of one core (over %.0f s)\n", 100 * (t / hz) / (ms / 1000), ms / 1000
  printf "resident memory     %.1f MB (peak %.1f MB)\n", rss / 1024, hwm / 1024
  printf "threads             %d\n", th
  printf "machine load        %s\n", load
}'
