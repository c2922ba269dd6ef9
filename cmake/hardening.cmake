# The compiler's flags for every target: warnings, hardening, a 64-bit time_t and the sanitizers.
# What is set on quarfel_core alone reaches the quarfel program too (cmake/program.cmake).

add_compile_options(-Wall -Wextra)
if(QUARFEL_WERROR)
  add_compile_options(-Werror)
endif()

# Hardening, the set Debian builds its packages with (dpkg-buildflags, hardening=+all).
if(quarfel_hardened)
  # -fPIE rather than CMake's POSITION_INDEPENDENT_CODE, which builds the game's library with
  # -fPIC: that stops calls within it from being inlined and cost 10% more instructions a problem.
  # _FORTIFY_SOURCE needs optimization; compilers that set it themselves (Ubuntu's) would warn
  # of a redefinition without the -U.
  add_compile_options(-fPIE -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-pie LINKER:-z,relro LINKER:-z,now)
endif()

# 32-bit Linux (armhf): a time_t that runs past January 2038, as Debian 13 builds armhf; with
# the 32-bit one, time() fails from then on and every game would draw the same problems.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()

if(quarfel_checked)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
