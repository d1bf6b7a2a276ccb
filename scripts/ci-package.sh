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
# The installed manual page renders without a troff warning and has an entry for every flag
# --help lists.
man6="$work/prefix/share/man/man6/greenwave.6"
[ -s "$man6" ] || { echo "no manual page installed" >&2; exit 1; }
groff -man -Tutf8 -ww -P-cbou "$man6" >"$work/man.txt" 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { echo "the manual page has troff faults:" >&2; cat "$work/man.err" >&2; exit 1; }
flags=$("$work/prefix/bin/greenwave" --help | grep -oE -- '^ +--[a-z][a-z-]*' | tr -d ' ')
[ -n "$flags" ] || { echo "--help lists no flags" >&2; exit 1; }
for f in $flags; do
  grep -qE -- "^ +$f( |,|\$)" "$work/man.txt" || { echo "the manual page has no entry for $f" >&2; exit 1; }
done
echo "manual page: renders cleanly, $(echo "$flags" | wc -l) flags, one entry each"

# 2. The Debian package: installed with dpkg where we may (root), else unpacked into a prefix.
(cd build/release && cpack -G DEB >/dev/null)
deb="$(ls -t build/release/greenwave_*.deb | head -n 1)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package: $deb ($depends)"
# The libraries the game links come from dpkg-shlibdeps; without them the package would install
# a game that cannot start.
for lib in libsdl2 libsdl2-mixer libbullet libgl1; do
  [[ $depends == *"$lib"* ]] || { echo "the package does not depend on $lib" >&2; exit 1; }
done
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
