#!/usr/bin/env bash
# CI: the whole release preset builds with warnings as errors (game, tests, benchmarks); its
# install into a clean prefix and its Debian package both play from another folder; the desktop
# entry and the AppStream data validate.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$(pwd)"
cmake --preset release >/dev/null
cmake --build --preset release
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Plays a few seconds of city 1 with the given program from a folder far from the source tree,
# with its save in the scratch folder; the content must be the installed one.
play() {
  local exe="$1" what="$2"
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    "$exe" --headless --scene Cidade01 --city 1 --mode survival --seconds 5 --stats >"$work/stats.json")
  grep -q '"content":"install"' "$work/stats.json" ||
    { echo "$what: the game did not use its installed content:" >&2; cat "$work/stats.json" >&2; exit 1; }
  "$exe" --version | grep -qx "greenwave [0-9][0-9.]*" || { echo "$what: --version" >&2; exit 1; }
  echo "$what: plays ($(cut -c1-60 "$work/stats.json")...)"
}

# 1. cmake --install into a clean prefix.
cmake --install build/release --prefix "$work/prefix" >/dev/null
play "$work/prefix/bin/greenwave" "prefix install"
desktop-file-validate "$work/prefix/share/applications/greenwave.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/io.github.greenwave.GreenWave.metainfo.xml" >/dev/null
echo "desktop entry and AppStream data: valid"
man -l "$work/prefix/share/man/man6/greenwave.6" 2>/dev/null | grep -q -- "--content" ||
  [ -s "$work/prefix/share/man/man6/greenwave.6" ] || { echo "no manual page installed" >&2; exit 1; }

# 2. The Debian package: installed with dpkg where we may (root), else unpacked into a prefix.
(cd build/release && cpack -G DEB >/dev/null)
deb="$(ls -t build/release/greenwave_*.deb | head -n 1)"
echo "package: $deb ($(dpkg-deb -f "$deb" Depends))"
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W greenwave >/dev/null 2>&1; then
  dpkg -i "$deb" >/dev/null
  trap 'dpkg -r greenwave >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  play /usr/bin/greenwave "dpkg -i"
  dpkg -r greenwave >/dev/null
  ! [ -e /usr/bin/greenwave ] || { echo "dpkg -r left /usr/bin/greenwave behind" >&2; exit 1; }
  echo "dpkg -r: removed"
else
  dpkg-deb -x "$deb" "$work/deb"
  play "$work/deb/usr/bin/greenwave" "unpacked package"
fi
cd "$src"
