#!/usr/bin/env bash
# Runs the whole test suite RUNS times in a row (default 10), each run as scripts/test.sh runs
# it (a private network namespace of its own, its own runtime folders), at twice the machine's
# cores in parallel, to shake out tests that pass only by chance. Prints each failing test with
# its output and exits non-zero when any run failed. Failures are never retried.
# Usage: scripts/stress-tests.sh [RUNS] [ctest arguments...]
# Under a CPU hog on two cores, for example:
#   stress-ng --cpu "$(nproc)" & taskset -c 0,1 scripts/stress-tests.sh 5
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=10
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${VELMAR_BUILD_DIR:-$root/build}
VELMAR_HOST_NETNS=$(readlink /proc/self/ns/net)
VELMAR_TEST_JOBS=$((2 * $(nproc)))
export VELMAR_HOST_NETNS VELMAR_TEST_JOBS
sudo=()
# As scripts/test.sh: the caller's VELMAR_ variables and sanitizer options go through sudo.
keep=$(compgen -e | grep -E '^(VELMAR_[A-Za-z0-9_]+|[A-Z]+SAN_OPTIONS)$' | paste -sd, -)
[ "$(id -u)" -ne 0 ] && sudo=(sudo --preserve-env="$keep")
logs=$(mktemp -d "${TMPDIR:-/tmp}/velmar-stress.XXXXXX")
failed_runs=0
passed_in_row=0
best_row=0
echo "stress: $runs runs at --parallel $VELMAR_TEST_JOBS on $(nproc) cores; logs in $logs"
for ((i = 1; i <= runs; ++i)); do
  log="$logs/run-$i.log"
  start=$SECONDS
  # A new namespace and new runtime folders per run, as scripts/test.sh makes them.
  if "${sudo[@]}" unshare --net -- bash "$root/scripts/netns-run.sh" "$build" "$@" >"$log" 2>&1; then
    passed_in_row=$((passed_in_row + 1))
    echo "run $i/$runs: passed ($((SECONDS - start)) s) $(grep -m1 'tests passed' "$log" || true)"
  else
    failed_runs=$((failed_runs + 1))
    passed_in_row=0
    echo "run $i/$runs: FAILED ($((SECONDS - start)) s)"
    # Each failing test's status line and output; passing tests and start lines left out.
    grep -Ev '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$log" | sed 's/^/  | /'
  fi
  [ $passed_in_row -gt $best_row ] && best_row=$passed_in_row
done
echo "stress: $((runs - failed_runs)) of $runs runs passed, longest row $best_row"
[ $failed_runs -eq 0 ]
