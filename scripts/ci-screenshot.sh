#!/usr/bin/env bash
# CI: one city frame drawn under Xvfb must not be blank.
set -euo pipefail
cd "$(dirname "$0")/.."
exec ./scripts/screenshot-check.sh build/dev Cidade01 build/dev/ci-screenshot.png
