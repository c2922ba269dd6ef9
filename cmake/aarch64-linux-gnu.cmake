# Cross-builds for 64-bit ARM Linux (Debian's arm64: Raspberry Pi OS 64-bit, Debian for ARM)
# with Debian's g++-aarch64-linux-gnu; the tests run under qemu-aarch64 (qemu-user):
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(quarfel_triplet aarch64-linux-gnu)
set(quarfel_qemu qemu-aarch64)
# The Debian package's architecture.
set(quarfel_debian_architecture arm64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
