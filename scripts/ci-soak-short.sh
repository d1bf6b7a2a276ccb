#!/usr/bin/env bash
# CI: five minutes of game time per city in Survival with the player bot, under
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (the asan build). The cities run
# side by side; any sanitizer report, a lane count out of range, piled-up objects, a frozen city
# (a minute of game time with no vehicle created or removed) or two vehicles driving through one
# another fail it.
# The four-hour version: cmake --preset soak && cmake --build --preset soak && ctest --preset soak
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build --preset asan --target gw_soak
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
logs="$(mktemp -d)"
pids=()
for city in 1 2 3 4 5 6; do
  build/asan/gw_soak --city "$city" --minutes "${SOAK_MINUTES:-5}" --sample-minutes 1 --seed "$city" \
    >"$logs/city$city.log" 2>&1 &
  pids+=("$!")
done
failed=0
for i in "${!pids[@]}"; do
  city=$((i + 1))
  rc=0
  wait "${pids[$i]}" || rc=$?
  if [ "$rc" -eq 77 ]; then
    echo "city $city: skipped ($(tail -n 1 "$logs/city$city.log"))"
  elif [ "$rc" -ne 0 ]; then
    echo "city $city: FAILED (exit $rc)" >&2
    cat "$logs/city$city.log" >&2
    failed=1
  else
    echo "city $city: $(tail -n 1 "$logs/city$city.log")"
  fi
done
rm -rf "$logs"
exit "$failed"
