#!/usr/bin/env bash
# Applies the house style (.clang-format) to every tracked C/C++ file, in place.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-14 >/dev/null || { echo "format.sh: clang-format-14 is missing (scripts/install-deps.sh)" >&2; exit 2; }
git ls-files -z '*.cpp' '*.h' '*.hpp' | xargs -0 -r clang-format-14 -i --style=file
