# Cross-builds for 32-bit ARM Linux with hardware floating point (Debian's armhf: Raspberry Pi
# OS 32-bit, Debian for ARM) with Debian's g++-arm-linux-gnueabihf; the tests run under qemu-arm
# (qemu-user):
#   cmake -S . -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(quarfel_triplet arm-linux-gnueabihf)
set(quarfel_qemu qemu-arm)
# The Debian package's architecture.
set(quarfel_debian_architecture armhf)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
