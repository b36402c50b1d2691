# 32-bit ARM Linux, hard float (ARMv7, as old Android devices' armeabi-v7a),
# with Debian's g++-arm-linux-gnueabihf:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(MAKEOVER_TRIPLET arm-linux-gnueabihf)
set(MAKEOVER_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# GCC notes on every vector insert that the 32-bit ARM calling convention of
# such arguments changed in GCC 7.1; nothing here links code built before it.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
