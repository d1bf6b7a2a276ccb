#!/usr/bin/env bash
# Start-up of the windowed game as a player meets it: from the launch of the program to its
# first frame in the window (the first SDL_GL_SwapWindow has returned), on the start-up screen
# or on what the game flags open. RUNS runs with Mesa's shader cache as earlier runs left it
# and the game's compiled programs as earlier runs left them ("warm"), and RUNS with Mesa's cache
# switched off and an empty cache folder for the game ("cold": a first launch after an install),
# alternated, then the medians. Needs a display (an X server, e.g. under xvfb-run).
#
#   xvfb-run -a -s "-screen 0 1280x720x24" bench/startup.sh [RUNS] [GAME FLAGS...]
#   e.g. bench/startup.sh 5 --scene Cidade04 --city 6 --mode survival
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
case "$runs" in '' | *[!0-9]* | 0) echo "startup.sh: RUNS must be a whole number above 0, not '$runs'" >&2; exit 2 ;; esac
shift || true
if [ -z "${DISPLAY:-}" ]; then
  echo "startup.sh: no display (DISPLAY is unset); run it under xvfb-run" >&2
  exit 2
fi
cmake --preset release >/dev/null
cmake --build --preset release --target greenwave >/dev/null
shim="$PWD/build/release/first_frame_shim.so"
if [ ! -e "$shim" ] || [ bench/startup/first_frame_shim.cpp -nt "$shim" ]; then
  c++ -std=c++20 -O2 -shared -fPIC -o "$shim" bench/startup/first_frame_shim.cpp -ldl
fi
game="$PWD/build/release/greenwave"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" LC_ALL=C

# One launch; prints its milliseconds. A fresh save file each time: a first-time player's start.
once() {
  rm -f "$work/prefs.txt"
  rm -rf "$work/cache"
  local out
  out="$(env "$@" GW_FIRST_FRAME_T0="$EPOCHREALTIME" LD_PRELOAD="$shim" "$game" --prefs "$work/prefs.txt" \
    "${flags[@]}" 2>&1 >/dev/null || true)"
  local ms
  ms="$(printf '%s\n' "$out" | sed -n 's/^first frame after \([0-9.]*\) ms$/\1/p')"
  if [ -z "$ms" ]; then
    echo "startup.sh: the game showed no frame: $(printf '%s\n' "$out" | tail -1)" >&2
    exit 1
  fi
  echo "$ms"
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

flags=("$@")
once MESA_SHADER_CACHE_DISABLE=false >/dev/null  # fills the shader cache for the warm runs
warm=() cold=()
for _ in $(seq "$runs"); do
  warm+=("$(once MESA_SHADER_CACHE_DISABLE=false)")
  cold+=("$(once MESA_SHADER_CACHE_DISABLE=true XDG_CACHE_HOME="$work/cache")")
done
echo "warm (shader caches kept): ${warm[*]} ms; median $(printf '%s\n' "${warm[@]}" | median) ms"
echo "cold (no shader caches):  ${cold[*]} ms; median $(printf '%s\n' "${cold[@]}" | median) ms"
echo "load: $(uptime | sed 's/.*load average: //')"
