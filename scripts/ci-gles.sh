#!/usr/bin/env bash
# CI: the renderer's OpenGL ES 3.0 path (the one phones use) under Xvfb with Mesa: a city drawn
# through an ES context must not be blank and must look like the desktop OpenGL picture of the
# same seeded moment.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
for f in greenwave png_check png_compare; do
  [ -x "$build/$f" ] || { echo "ci-gles: $build/$f is missing (build first)" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
shot() {
  xvfb-run -a -s "-screen 0 1280x720x24" "$build/greenwave" --scene Cidade02 --city 4 --mode survival \
    --seed 5 --prefs "$work/prefs.txt" --screenshot "$1" --at 3 "${@:2}" 2>"$work/err.txt" ||
    { cat "$work/err.txt" >&2; exit 1; }
}
shot "$work/gl.png"
shot "$work/gles.png" --gles
grep -q "OpenGL ES" "$work/err.txt" || { echo "ci-gles: no ES context was made:" >&2; cat "$work/err.txt" >&2; exit 1; }
"$build/png_check" "$work/gles.png"
"$build/png_compare" "$work/gl.png" "$work/gles.png"
