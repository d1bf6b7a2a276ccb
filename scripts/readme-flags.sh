#!/usr/bin/env bash
# Rewrites README.md's flag table (between the "flags" marker comments) from the runner's own
# table: greenwave --flags-markdown. The test Runner.ReadmeFlagTableIsTheRunnersTable fails
# until this has been run after a flag changes.
#   scripts/readme-flags.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${1:-build/dev}/greenwave"
[ -x "$exe" ] || { echo "readme-flags.sh: no game at $exe (build it first)" >&2; exit 2; }
begin='<!-- flags:begin (made by scripts/readme-flags.sh from greenwave --flags-markdown) -->'
end='<!-- flags:end -->'
grep -qxF "$begin" README.md && grep -qxF "$end" README.md ||
  { echo "readme-flags.sh: README.md lacks the marker lines '$begin' and '$end'" >&2; exit 1; }
table="$(mktemp)"
trap 'rm -f "$table" README.md.new' EXIT
"$exe" --flags-markdown >"$table"
awk -v begin="$begin" -v end="$end" -v table="$table" '
  $0 == begin { print; while ((getline line < table) > 0) print line; skip = 1; next }
  $0 == end { skip = 0 }
  !skip { print }' README.md >README.md.new
mv README.md.new README.md
echo "readme-flags.sh: README.md's flag table is $(($(wc -l <"$table") - 2)) flags"
