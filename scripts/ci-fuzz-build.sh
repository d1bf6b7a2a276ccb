#!/usr/bin/env bash
# CI: the fuzz targets still build, and each survives a short run from its seed corpus.
# Long runs: build/fuzz/fuzz_NAME -max_total_time=1800 <a copy of fuzz/corpus/NAME>
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/fuzz-build.sh
seconds="${FUZZ_SECONDS:-10}"
for target in build/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="fuzz/corpus/${name#fuzz_}"
  work="$(mktemp -d)"
  cp -r "$corpus"/. "$work"/
  echo "== $name for ${seconds}s"
  # Findings land in build/fuzz/ as crash-*, leak-*, timeout-*; a finding fails the run.
  rc=0
  "$target" -max_total_time="$seconds" -max_len=4096 -artifact_prefix=build/fuzz/ "$work" >"$work.log" 2>&1 || rc=$?
  tail -n 3 "$work.log"
  [ "$rc" -eq 0 ] || cat "$work.log" >&2
  rm -f "$work.log"
  rm -rf "$work"
  if [ "$rc" -ne 0 ]; then
    echo "$name found a fault (exit $rc); see build/fuzz/ for the input" >&2
    exit 1
  fi
done
