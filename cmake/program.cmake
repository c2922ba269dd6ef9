# The quarfel program, and the game as libraries for the tests, benchmarks and fuzz target.

if(EMSCRIPTEN)
  set(console_system src/console-web.cpp)
elseif(WIN32)
  set(console_system src/console-native.cpp src/console-win32.cpp)
else()
  set(console_system src/console-native.cpp src/console-posix.cpp)
endif()
add_library(quarfel_core STATIC EXCLUDE_FROM_ALL
            src/console.cpp ${console_system} src/quiz.cpp src/setup.cpp)
target_include_directories(quarfel_core PUBLIC src)

add_executable(quarfel src/main.cpp)

# Lean program: the C++ runtime linked in. Loading and relocating the shared libstdc++ took
# longer than all the rest of a --help run, and its pages were a quarter of the peak resident
# size; section garbage collection then drops the parts of the runtime that are never called, and
# no library is loaded that nothing calls. Sanitizer builds keep the shared runtime, and so does
# the Debian package (see README.md).
if(NOT QUARFEL_SANITIZE AND NOT APPLE AND NOT EMSCRIPTEN AND quarfel_gnu_like)
  target_link_options(quarfel PRIVATE -Wl,--gc-sections -Wl,--as-needed)
  if(QUARFEL_STATIC_RUNTIME)
    target_link_options(quarfel PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endif()

# Link-time optimisation of the program. Inlining across the game's files more than pays for the
# hardening: the scripted session took 376 instructions a problem with both, 492 hardened alone,
# 479 with neither. The program then compiles the game's files itself: tests, benchmarks and the
# fuzz target keep the plain library, since clang cannot link LTO objects into a program built
# without LTO.
set(lto_supported NO)
if(QUARFEL_LTO AND NOT quarfel_checked AND NOT EMSCRIPTEN)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT lto_supported OUTPUT lto_output LANGUAGES CXX)
  if(NOT lto_supported)
    message(STATUS "No link-time optimisation: ${lto_output}")
  endif()
endif()
target_link_libraries(quarfel PRIVATE quarfel_core)
if(lto_supported)
  get_target_property(core_sources quarfel_core SOURCES)
  target_sources(quarfel PRIVATE ${core_sources})
  # The library's own settings, wherever and whenever they are made, are the program's too, read
  # when the build is generated; its usage requirements come through the link above, which then
  # takes no object from it, since the program defines every symbol itself.
  foreach(setting COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES COMPILE_FEATURES)
    set_property(TARGET quarfel APPEND PROPERTY
                 ${setting} "$<TARGET_PROPERTY:quarfel_core,${setting}>")
  endforeach()
  set_property(TARGET quarfel PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
endif()

# The whole program in a library, its entry renamed, so that tests, benchmarks and the fuzz
# target can run it in-process.
add_library(quarfel_game STATIC EXCLUDE_FROM_ALL src/main.cpp)
target_compile_definitions(quarfel_game PRIVATE main=quarfel_main)
target_link_libraries(quarfel_game PUBLIC quarfel_core)

if(QUARFEL_FUZZ)
  # Coverage feedback for libFuzzer from the program's own code only, not from the harness that
  # checks its runs; only the fuzz target links libFuzzer itself (fuzz/CMakeLists.txt).
  target_compile_options(quarfel_core PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(quarfel_game PRIVATE -fsanitize=fuzzer-no-link)
endif()
