# arm64 Linux (the CPU of today's Android phones), with Debian's
# g++-aarch64-linux-gnu:  cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MAKEOVER_TRIPLET aarch64-linux-gnu)
set(MAKEOVER_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
