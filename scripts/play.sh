#!/usr/bin/env bash
# Builds makeover and opens the game in a window. Extra arguments go to the
# game (for example --resources DIR to play with your own art).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc 2>/dev/null || echo 4)" --target makeover
exec build/hosts/makeover "$@"
