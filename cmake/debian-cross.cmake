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

# Built programs (the tests) run under qemu-user, called by name: the build machine need not
# have binfmt_misc set up. -L points their loader and libraries at the cross compiler's.
find_program(QUARFEL_QEMU ${quarfel_qemu} NO_CMAKE_FIND_ROOT_PATH)
if(QUARFEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QUARFEL_QEMU}" -L /usr/${quarfel_triplet})
endif()
