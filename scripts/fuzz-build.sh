#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz (AddressSanitizer and
# UndefinedBehaviorSanitizer on). Run one with its corpus, for example:
#   build/fuzz/fuzz_prefs -max_total_time=60 fuzz/corpus/prefs
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_UNITY_BUILD=ON -DGW_FUZZ=ON -DGW_BUILD_SDL=OFF -DGW_BUILD_TESTS=OFF -DGW_BUILD_BENCH=OFF -DGW_WERROR=ON >/dev/null
cmake --build build/fuzz ${JOBS:+-j"$JOBS"}
