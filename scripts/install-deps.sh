#!/usr/bin/env bash
# Installs the Debian 12 packages Green Wave needs (sudo when not root).
#   scripts/install-deps.sh          what building and playing need
#   scripts/install-deps.sh --test   also the test tools: GoogleTest, Google Benchmark, a virtual
#                                    X server with Mesa, clang for the fuzz targets, clang-format, the
#                                    desktop-file and AppStream checkers, groff for the manual page,
#                                    what cpack needs for a .deb (dpkg-dev, file)
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libgl-dev libstb-dev
  libbullet-dev libglm-dev nlohmann-json3-dev
)
case "${1:-}" in
  "") ;;
  --test)
    PACKAGES+=(
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth libgl1-mesa-dri
      clang libclang-rt-14-dev clang-format-14
      python3 dpkg-dev file desktop-file-utils appstream groff-base
    )
    ;;
  *) echo "install-deps: unknown option '$1' (use --test or nothing)" >&2; exit 2 ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
