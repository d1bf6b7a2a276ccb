#!/bin/sh
# Draws one frame of a city under a virtual X server and checks that the picture is not blank.
#   scripts/screenshot-check.sh [BUILD_DIR] [SCENE] [OUT.png]
# SCENE defaults to the first city (Cidade01), played in Survival.
set -eu
build=${1:-build/dev}
scene=${2:-Cidade01}
out=${3:-$build/screenshot-check.png}
exe="$build/greenwave"
check="$build/png_check"
for f in "$exe" "$check"; do
    [ -x "$f" ] || { echo "screenshot-check: $f is missing (build first)" >&2; exit 2; }
done
case "$scene" in
    Cidade*) set -- --scene "$scene" --mode survival ;;
    *) set -- --scene "$scene" ;;
esac
rm -f "$out" "$build/screenshot-check.prefs"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1280x720x24" \
    "$exe" "$@" --prefs "$build/screenshot-check.prefs" --screenshot "$out" --at 2
"$check" "$out"
