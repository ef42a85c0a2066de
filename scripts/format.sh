#!/usr/bin/env bash
# Formats every C++ source of the tree with the project's .clang-format files (gui/ and viewkit/
# put braces on their own line). With --check it changes nothing and fails when a file would
# change.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null || apt-get install -y clang-format >/dev/null
if [ "${1:-}" = "--check" ]; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
else
  git ls-files '*.cpp' '*.h' | xargs clang-format -i
fi
