# Every QUARFEL_* setting of the build, with its default, and what is derived from them; README.md
# lists them in one table. The other modules read these and declare none of their own.
# Variables of the build's own, not for the user to set, are lower-case: quarfel_*.

# Off, so that the program builds without GoogleTest; the presets and CI turn them on.
option(QUARFEL_TESTS "Build the tests (needs GoogleTest and Node.js)" OFF)
option(QUARFEL_WERROR "Treat compiler warnings as errors" OFF)
option(QUARFEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUARFEL_FUZZ "Build the libFuzzer target fuzz/play_fuzzer (needs clang)" OFF)
option(QUARFEL_BENCH "Build the benchmarks (needs Google Benchmark)" OFF)
option(QUARFEL_HARDEN "Build with PIE, full RELRO, _FORTIFY_SOURCE and the stack protector" ON)
option(QUARFEL_STATIC_RUNTIME "Link libstdc++ and libgcc into the quarfel program" ON)
option(QUARFEL_LTO "Optimise the quarfel program across its files at link time" ON)
set(QUARFEL_MAINTAINER "quarfel developers <quarfel@example.org>"
    CACHE STRING "Maintainer named in the packages")
# Cross-builds only: no GoogleTest is packaged for the target, so its sources are built along.
set(QUARFEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross-builds")
# Cross-builds only: the end-to-end driver works the build machine's pipes, so it comes from a
# native build and runs this build's program under the emulator.
set(QUARFEL_E2E_DRIVER "" CACHE FILEPATH
    "quarfel_e2e_tests of a native build, to run against this build's program")

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Built programs (the tests) run under Wine; Debian keeps its launcher off PATH. The prefix is
  # the build's own; Mono and Gecko are not needed and would only slow its first start.
  find_program(QUARFEL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH
               DOC "Wine's launcher, to run the Windows tests")
  if(QUARFEL_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND}" -E env
        "WINEPREFIX=${PROJECT_BINARY_DIR}/wine" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
        "${QUARFEL_WINE}")
  endif()
endif()
if(CMAKE_CROSSCOMPILING AND DEFINED quarfel_qemu)
  # ARM builds' programs (the tests) run under qemu-user, called by name: the build machine need
  # not have binfmt_misc set up. -L points their loader and libraries at the cross compiler's.
  find_program(QUARFEL_QEMU ${quarfel_qemu} NO_CMAKE_FIND_ROOT_PATH
               DOC "qemu-user's emulator, to run the ARM tests")
  if(QUARFEL_QEMU AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${QUARFEL_QEMU}" -L /usr/${quarfel_triplet})
  endif()
endif()
if(QUARFEL_TESTS AND NOT CMAKE_CROSSCOMPILING)
  # The page's Node tests (web/tests/test_*.mjs) run natively, one of them on the program's output.
  find_program(QUARFEL_NODE NAMES node nodejs REQUIRED DOC "Node.js, to run the page's Node tests")
endif()
# The builds whose tests use the page's tools from npm (cmake/web-tools.cmake): the web build's
# browser tests and the native build's Node tests. The site itself needs none of them.
set(quarfel_web_tools NO)
if(EMSCRIPTEN OR (QUARFEL_TESTS AND NOT CMAKE_CROSSCOMPILING))
  set(quarfel_web_tools YES)
  find_program(QUARFEL_NPM npm DOC "npm, to install the page's tests' tools")
endif()
if(EMSCRIPTEN)
  # The page's one glyph that not every system has, cut from a font of the system's with its
  # notices. Emscripten's toolchain looks for files in its own sysroot; these are the system's.
  find_program(QUARFEL_PYFTSUBSET pyftsubset REQUIRED)
  # Bundles and minifies the page's modules, with the program, into its one script.
  find_program(QUARFEL_ESBUILD esbuild NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_file(QUARFEL_WIDE_FONT DroidSansFallbackFull.ttf PATHS /usr/share/fonts/truetype/droid
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_file(QUARFEL_WIDE_FONT_COPYRIGHT copyright PATHS /usr/share/doc/fonts-droid-fallback
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_file(QUARFEL_APACHE_LICENCE Apache-2.0 PATHS /usr/share/common-licenses
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release)
endif()

if(QUARFEL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUARFEL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# Derived once, for the modules that follow.
# A compiler that takes GCC's options.
set(quarfel_gnu_like NO)
if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(quarfel_gnu_like YES)
endif()
# A build that runs under the sanitizers (the sanitizer tests, the fuzz target): never shipped.
set(quarfel_checked NO)
if(QUARFEL_SANITIZE OR QUARFEL_FUZZ)
  set(quarfel_checked YES)
endif()
# A native program built hardened, as Debian builds its own (cmake/hardening.cmake).
set(quarfel_hardened NO)
if(QUARFEL_HARDEN AND NOT quarfel_checked AND NOT WIN32 AND NOT EMSCRIPTEN AND quarfel_gnu_like)
  set(quarfel_hardened YES)
endif()
