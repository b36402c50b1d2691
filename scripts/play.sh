#!/usr/bin/env bash
# Builds makeover and the Java host bridge (build/hosts/jni: libmakeover_jni.so,
# the placeholder pack beside it, makeover_bridge.jar), then opens the game in a
# window. Extra arguments go to the game (for example --resources DIR to play
# with your own art).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc 2>/dev/null || echo 4)" --target makeover_hosts
if [ -f build/hosts/jni/libmakeover_jni.so ]; then
  echo "play: the Java host bridge is in build/hosts/jni (see hosts/jni/README.md)"
fi
exec build/hosts/makeover "$@"
