#!/usr/bin/env bash
# Fails when a tracked C/C++ file differs from the house style (.clang-format), listing each
# such file; scripts/format.sh mends them.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-14 >/dev/null || { echo "ci-format.sh: clang-format-14 is missing (scripts/install-deps.sh)" >&2; exit 2; }
bad=0
while IFS= read -r -d '' f; do
  if ! clang-format-14 --style=file --dry-run -Werror "$f" 2>/dev/null; then
    echo "not in the house style: $f" >&2
    bad=$((bad + 1))
  fi
done < <(git ls-files -z '*.cpp' '*.h' '*.hpp')
if [ "$bad" -gt 0 ]; then
  echo "ci-format.sh: $bad file(s) differ from .clang-format; run scripts/format.sh" >&2
  exit 1
fi
echo "ci-format.sh: every file is in the house style"
