# Shared by the ARM toolchain files: a Debian cross compiler for
# MAKEOVER_TRIPLET, the libraries of its multiarch packages (name:arm64,
# name:armhf) and qemu-user to run what the build makes, from the pack
# generator at build time to ctest's tests. No binfmt_misc is needed: every
# program of the target starts through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MAKEOVER_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MAKEOVER_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${MAKEOVER_TRIPLET})

# Headers and libraries: the target's multiarch folders (and the
# architecture-free ones such as nlohmann-json's); programs: the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${MAKEOVER_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${MAKEOVER_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs run on the target's multiarch C and C++ runtimes (libc6:arm64
# and the like, which the -dev packages bring), found where they are
# installed: no -L. The cross toolchain's own copy of the C library is
# another build of it, and threads hang when a program mixes the two.
find_program(MAKEOVER_QEMU ${MAKEOVER_QEMU_NAME})
if(MAKEOVER_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MAKEOVER_QEMU})
else()
  message(WARNING "makeover: no ${MAKEOVER_QEMU_NAME} (Debian's qemu-user): the pack generator and the tests cannot run")
endif()
