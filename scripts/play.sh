#!/usr/bin/env bash
# Installs what building and playing need, builds the release game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset play >/dev/null
cmake --build --preset play --target greenwave
exec ./build/play/greenwave "$@"
