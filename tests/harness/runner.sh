#!/usr/bin/env bash
# The suite's runner, scripts/netns-run.sh (where scripts/test.sh, stress-tests.sh and
# sanitize.sh all end), on scratch folders: a run that finds no test fails, whether its filter
# matches nothing or the folder was configured without the tests. Argument: the source folder.
# Runs as the suite does, as root, each run in a namespace of its own.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/one" "$work/none"
echo 'add_test(only /bin/true)' >"$work/one/CTestTestfile.cmake"
# What a folder configured without the tests keeps: a test file that lists none.
: >"$work/none/CTestTestfile.cmake"
# folder, outcome, ctest arguments
while read -r folder expect args; do
  read -r -a extra <<<"$args"
  if unshare --net -- bash "$source/scripts/netns-run.sh" "$work/$folder" ${extra[@]+"${extra[@]}"} \
    >"$work/log" 2>&1; then
    got=pass
  else
    got=fail
  fi
  [ "$got" = "$expect" ] || { cat "$work/log"; fail "$folder $args: ${got}ed"; }
done <<'CASES'
one pass -R ^only$
one fail -R ^nothing$
none fail
CASES
echo "runner: ok"
