#!/usr/bin/env bash
# Builds everything from nothing and runs every test: the normal build, the
# arm64 and 32-bit ARM builds with their tests emulated, a build with the
# address and undefined-behaviour sanitizers (with the long stress runs and a
# minute of every fuzz target), the renderer's tests under the thread
# sanitizer, and the Release build with one short run of every benchmark.
# Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAKEOVER_WERROR=ON
cmake --build build -j "$jobs"
# Every test runs once and a failure fails, except the desktop window test
# (against a real X server and real time), which runs once more after a
# failure, saying so in its output (tests/hosts/second_try.sh).
run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}
run_tests build

# ARM: the engine, the game, the runner and the Java bridge library for arm64
# and 32-bit ARM, with Debian's cross compilers and multiarch libraries; their
# engine, game and runner tests (the renderer's comparisons with pixman among
# them, and every activity's scripted scenarios) under qemu-user. What the
# native builds check already stays native: the desktop window, the Java
# bridge in a JVM, stress, fuzz and benchmarks, and the whole-scenario replays
# of damage-limited frames (every frame drawn twice: minutes under emulation;
# the damage fixtures run here). The pack generator is the native build's: the
# pack is the same on every CPU.
for target in arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf; do
  cmake -S . -B "build-${target%%:*}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAKEOVER_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/${target#*:}.cmake" -DMAKEOVER_DESKTOP=OFF -DMAKEOVER_BENCH=OFF \
    -DMAKEOVER_PACK_GENERATOR="$PWD/build/assets/make_placeholders"
  cmake --build "build-${target%%:*}" -j "$jobs"
  ctest --test-dir "build-${target%%:*}" --output-on-failure -j "$jobs" -E '^Scenarios/DamageReplay\.'
done

# The fuzz targets of every reader of outside input, built by clang; the
# sanitizer tests run each for a minute beside the stress runs.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAKEOVER_FUZZ=ON
cmake --build build-fuzz -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAKEOVER_SANITIZE=ON -DMAKEOVER_BENCH=OFF -DMAKEOVER_WERROR=ON \
  -DMAKEOVER_FUZZ_DIR="$PWD/build-fuzz"
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-sanitize

# The renderer's worker threads under the thread sanitizer: the engine and
# the renderer's tests only.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAKEOVER_SANITIZE_THREADS=ON -DMAKEOVER_WERROR=ON
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs"

# Release: everything builds at -O3, and each benchmark runs once, so one that
# crashes fails here. Its figures are not checked.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAKEOVER_WERROR=ON
cmake --build build-release -j "$jobs"
build-release/bench/engine_bench --benchmark_min_time=0.01 --benchmark_repetitions=1
