#!/usr/bin/env bash
# Formats every C++ source of the tree with the project's one .clang-format. With --check it
# changes nothing and fails when a file would change (CI runs it so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null || apt-get install -y clang-format >/dev/null
if [ "${1:-}" = "--check" ]; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
else
  git ls-files '*.cpp' '*.h' | xargs clang-format -i
fi
