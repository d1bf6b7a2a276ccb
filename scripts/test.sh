#!/usr/bin/env bash
# Installs what is missing, builds the development configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --test
export SDL_AUDIODRIVER=dummy
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev
