# 32-bit ARM Linux, hard float (ARMv7, as old Android devices' armeabi-v7a),
# with Debian's g++-arm-linux-gnueabihf:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(MAKEOVER_TRIPLET arm-linux-gnueabihf)
set(MAKEOVER_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
