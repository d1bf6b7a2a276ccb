#!/usr/bin/env bash
# CI: the pair finder against Bullet. With GREENWAVE_COLLISION_CHECK=1 every physics world runs
# Bullet's own broadphase and narrow phase beside the game's pair finder and stops the program at
# the first step whose touching pairs differ (a build configured with -DGW_COLLISION_CHECK=ON
# does so without the variable). The release build plays five minutes of each city with the
# player bot (gw_soak), the Survival and Challenge input files, and the vehicle grid at 200 and
# 1,000 cars that way.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target greenwave gw_soak bench_sim
build=build/release
export GREENWAVE_COLLISION_CHECK=1
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
pids=()
names=()
for city in 1 2 3 4 5 6; do
  "$build/gw_soak" --city "$city" --minutes "${CHECK_MINUTES:-5}" --sample-minutes 1 --seed "$city" \
    >"$logs/city$city.log" 2>&1 &
  pids+=("$!")
  names+=("city $city")
done
"$build/greenwave" --headless --city 1 --mode survival --scene Cidade01 --seed 3 --seconds 70 \
  --input tests/scenarios/survival-city1.input --prefs "$logs/s.prefs" >"$logs/survival.log" 2>&1 &
pids+=("$!")
names+=("survival input")
"$build/greenwave" --headless --mode challenge --level 1 --seed 7 --seconds 160 \
  --input tests/scenarios/challenge-level1.input --prefs "$logs/c.prefs" >"$logs/challenge.log" 2>&1 &
pids+=("$!")
names+=("challenge input")
"$build/bench_sim" --benchmark_filter='VehicleGrid/(200|1000)/' --benchmark_min_time=0.05 \
  >"$logs/grid.log" 2>&1 &
pids+=("$!")
names+=("vehicle grid")
failed=0
for i in "${!pids[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  if [ "$rc" -eq 77 ]; then
    echo "${names[$i]}: skipped"
  elif [ "$rc" -ne 0 ]; then
    echo "${names[$i]}: FAILED (exit $rc)" >&2
    failed=1
  else
    echo "${names[$i]}: the pair finder agreed with Bullet"
  fi
done
if [ "$failed" -ne 0 ]; then
  for f in "$logs"/*.log; do
    if grep -q "collision check" "$f"; then
      echo "--- $(basename "$f")" >&2
      grep -A4 "collision check" "$f" | head -n 20 >&2
    fi
  done
fi
exit "$failed"
