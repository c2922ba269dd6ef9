# The compiler's flags for every target: warnings, hardening and the sanitizers.
#
# Flags that must reach the shipped program go here, as add_compile_options() and
# add_link_options() before any target is made, never only on quarfel_core: with link-time
# optimisation the quarfel program compiles the game's sources itself (cmake/program.cmake), so
# a flag set only on the library never reaches it.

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

if(quarfel_checked)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
