#!/usr/bin/env bash
# CI: eight seeded games must write the very traces they wrote when their hashes were stored in
# tests/golden/traces.sha256: the bot playing fifteen minutes of Survival in each city, and a
# Survival game and a Challenge level played from their input files.
#
# A change that alters a trace on purpose (content, rules, a new trace event) rewrites the hashes
# in the same commit, and its message says why:  scripts/ci-golden.sh --update
# Engine, speed and reshaping work never changes them.
#
# Options: --update (store the new hashes), --keep DIR (keep the traces in DIR, to compare them
# with the traces of an older build), --build DIR (the build to run, default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."

update=0
keep=""
build="build/dev"
while [ $# -gt 0 ]; do
  case "$1" in
    --update) update=1 ;;
    --keep) keep="${2:?--keep needs a folder}"; shift ;;
    --build) build="${2:?--build needs a folder}"; shift ;;
    *) echo "ci-golden.sh: unknown option '$1' (--update, --keep DIR, --build DIR)" >&2; exit 2 ;;
  esac
  shift
done

stored="tests/golden/traces.sha256"
cases=(
  "city1-bot|--scene Cidade01 --city 1 --mode survival --autoplay --seed 1 --seconds 900"
  "city2-bot|--scene Cidade01 --city 2 --mode survival --autoplay --seed 2 --seconds 900"
  "city3-bot|--scene Cidade01 --city 3 --mode survival --autoplay --seed 3 --seconds 900"
  "city4-bot|--scene Cidade02 --city 4 --mode survival --autoplay --seed 4 --seconds 900"
  "city5-bot|--scene Cidade03 --city 5 --mode survival --autoplay --seed 5 --seconds 900"
  "city6-bot|--scene Cidade04 --city 6 --mode survival --autoplay --seed 6 --seconds 900"
  "survival-input|--scene Cidade01 --city 1 --mode survival --seed 3 --seconds 70 --input tests/scenarios/survival-city1.input"
  "challenge-input|--mode challenge --level 1 --seed 7 --seconds 160 --input tests/scenarios/challenge-level1.input"
)

if [ "$build" = "build/dev" ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target greenwave >/dev/null
fi
game="$build/greenwave"
[ -x "$game" ] || { echo "ci-golden.sh: no game at $game (build it first)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

# The games run side by side; each writes its trace and its own saved-progress file.
pids=()
for c in "${cases[@]}"; do
  name="${c%%|*}"
  read -r -a args <<<"${c#*|}"
  "$game" --headless "${args[@]}" --prefs "$work/$name.prefs" --trace "$work/$name.jsonl" \
    >"$work/$name.out" 2>"$work/$name.err" &
  pids+=("$!")
done
failed=0
i=0
for c in "${cases[@]}"; do
  name="${c%%|*}"
  if ! wait "${pids[$i]}"; then
    echo "$name: the game failed:" >&2
    tail -n 5 "$work/$name.err" >&2
    failed=1
  fi
  i=$((i + 1))
done
[ "$failed" -eq 0 ] || exit 1

fresh="$work/traces.sha256"
for c in "${cases[@]}"; do
  name="${c%%|*}"
  printf '%s  %s\n' "$(sha256sum <"$work/$name.jsonl" | cut -d' ' -f1)" "$name" >>"$fresh"
done
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$work"/*.jsonl "$keep"/
fi

if [ "$update" -eq 1 ]; then
  mkdir -p "$(dirname "$stored")"
  cp "$fresh" "$stored"
  echo "stored the hashes of ${#cases[@]} traces in $stored"
  exit 0
fi

[ -f "$stored" ] || { echo "ci-golden.sh: $stored is missing (scripts/ci-golden.sh --update writes it)" >&2; exit 1; }
for c in "${cases[@]}"; do
  name="${c%%|*}"
  want="$(awk -v n="$name" '$2 == n { print $1 }' "$stored")"
  got="$(awk -v n="$name" '$2 == n { print $1 }' "$fresh")"
  if [ -z "$want" ]; then
    echo "$name: no stored hash in $stored" >&2
    failed=1
  elif [ "$want" != "$got" ]; then
    echo "$name: the trace changed ($(wc -l <"$work/$name.jsonl") lines, sha256 $got, stored $want)" >&2
    echo "  replay: $game --headless ${c#*|} --trace $name.jsonl" >&2
    failed=1
  else
    echo "$name: unchanged ($(wc -l <"$work/$name.jsonl") lines)"
  fi
done
if [ "$failed" -ne 0 ]; then
  cat >&2 <<'MSG'
A seeded game no longer plays as it did. If the change is meant to alter the game (content,
rules, a new trace event), run scripts/ci-golden.sh --update and say why in the commit message.
If it is not (engine, speed, reshaping), the change broke determinism: compare the traces of the
two builds (--keep DIR) to find the first line that differs.
MSG
fi
exit "$failed"
