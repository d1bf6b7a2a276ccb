#!/usr/bin/env bash
# CI: the fuzz targets still build, and each survives a short run from its seed corpus. The
# targets run side by side, as many at once as there are cores (FUZZ_JOBS to change it).
# Long runs: build/fuzz/fuzz_NAME -max_total_time=1800 <a copy of fuzz/corpus/NAME>
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/fuzz-build.sh
seconds="${FUZZ_SECONDS:-10}"
jobs="${FUZZ_JOBS:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs one target from a copy of its corpus; its log and exit status land in $work.
fuzz_one() {
  local target=$1 name
  name="$(basename "$target")"
  mkdir -p "$work/$name"
  cp -r "fuzz/corpus/${name#fuzz_}"/. "$work/$name"/
  # Findings land in build/fuzz/ as crash-*, leak-*, timeout-*; a finding fails the run.
  local rc=0
  "$target" -max_total_time="$seconds" -max_len=4096 -artifact_prefix=build/fuzz/ "$work/$name" \
    >"$work/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$work/$name.rc"
}

names=()
for target in build/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  names+=("$(basename "$target")")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait

failed=0
for name in "${names[@]}"; do
  rc="$(cat "$work/$name.rc")"
  echo "== $name for ${seconds}s"
  tail -n 3 "$work/$name.log"
  if [ "$rc" -ne 0 ]; then
    cat "$work/$name.log" >&2
    echo "$name found a fault (exit $rc); see build/fuzz/ for the input" >&2
    failed=1
  fi
done
exit "$failed"
