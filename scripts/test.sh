#!/usr/bin/env bash
# Builds everything from nothing and runs every test: the normal build, then a
# build with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
# A failing test gets one more run: the desktop window test runs against a real
# X server and real time, the others repeat exactly and fail again.
ctest --test-dir build --output-on-failure -j "$jobs" --repeat until-pass:2

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAKEOVER_SANITIZE=ON -DMAKEOVER_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --repeat until-pass:2
