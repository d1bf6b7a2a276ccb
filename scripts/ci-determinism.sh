#!/usr/bin/env bash
# CI: the dev and release builds play the same games to the same trace, byte for byte: a
# Survival game and a Challenge level from their input files, and a Survival game of the bot.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in dev release; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target greenwave
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cases=(
  "survival|--city 1 --mode survival --scene Cidade01 --seed 3 --seconds 70 --input tests/scenarios/survival-city1.input"
  "challenge|--mode challenge --level 1 --seed 7 --seconds 160 --input tests/scenarios/challenge-level1.input"
  "autoplay|--city 3 --mode survival --scene Cidade01 --seed 11 --seconds 300 --autoplay"
)
failed=0
for c in "${cases[@]}"; do
  name="${c%%|*}"
  read -r -a args <<<"${c#*|}"
  for preset in dev release; do
    build/$preset/greenwave --headless "${args[@]}" --prefs "$work/$name-$preset.prefs" \
      --trace "$work/$name-$preset.jsonl" --trace-every 10 >/dev/null
  done
  if cmp -s "$work/$name-dev.jsonl" "$work/$name-release.jsonl"; then
    echo "$name: identical ($(wc -l <"$work/$name-dev.jsonl") lines)"
  else
    echo "$name: the dev and release traces differ:" >&2
    cmp "$work/$name-dev.jsonl" "$work/$name-release.jsonl" >&2 || true
    diff <(head -c 200000 "$work/$name-dev.jsonl") <(head -c 200000 "$work/$name-release.jsonl") | head -n 6 >&2 || true
    failed=1
  fi
done
exit "$failed"
