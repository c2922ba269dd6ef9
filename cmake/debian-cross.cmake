# The common part of the ARM Linux toolchain files: Debian's cross compiler for the GNU triplet
# `quarfel_triplet`, its target libraries in /usr/<triplet>, and qemu-user to run what it builds.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${quarfel_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${quarfel_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${quarfel_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run under qemu-user (QUARFEL_QEMU, cmake/options.cmake).
