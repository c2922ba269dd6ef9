# Install rules and the packages (CPack): the Debian package, the Windows installer and zip.
# Every packaging setting is here; package/ holds the files they are made from.

set(CPACK_PACKAGE_VENDOR "the quarfel developers")
# The licence text and its copyright line are written once, in LICENSE.
file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(quarfel_copyright "${CMAKE_MATCH_1}")

configure_file(man/quarfel.6.in quarfel.6 @ONLY)
if(WIN32)
  enable_language(RC)
  configure_file(package/quarfel.rc.in quarfel.rc @ONLY)
  target_sources(quarfel PRIVATE "${PROJECT_BINARY_DIR}/quarfel.rc")
  # No link time in the file's header: two builds of one commit give the same bytes.
  target_link_options(quarfel PRIVATE LINKER:--no-insert-timestamp)
endif()

include(GNUInstallDirs)
if(WIN32)
  # One folder, as players unpack or install it.
  install(TARGETS quarfel RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION . RENAME README.txt)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  # From source: where every system looks for programs and manual pages.
  install(TARGETS quarfel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES "${PROJECT_BINARY_DIR}/quarfel.6" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

  # The Debian package (component deb, which only cpack -G DEB installs), to Debian's policy:
  # the program in /usr/games stripped as dh_strip does, the manual page compressed, the licence
  # in the machine-readable copyright format and a changelog.
  add_custom_command(OUTPUT quarfel.6.gz COMMAND gzip -9n --force --keep quarfel.6
                     DEPENDS "${PROJECT_BINARY_DIR}/quarfel.6" VERBATIM)
  string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" terms "${license}")
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " quarfel_license_terms " ${terms}")
  configure_file(package/copyright.in copyright @ONLY)
  string(TIMESTAMP quarfel_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(package/changelog.in changelog @ONLY)
  add_custom_command(OUTPUT changelog.gz COMMAND gzip -9n --force --keep changelog
                     DEPENDS "${PROJECT_BINARY_DIR}/changelog" VERBATIM)
  add_custom_target(debian_files ALL DEPENDS quarfel.6.gz changelog.gz)

  install(TARGETS quarfel RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/quarfel")
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                --remove-section=.note \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_BINARY_DIR}/quarfel.6.gz" DESTINATION share/man/man6
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_BINARY_DIR}/copyright" "${PROJECT_BINARY_DIR}/changelog.gz"
          DESTINATION share/doc/quarfel COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES package/lintian-overrides DESTINATION share/lintian/overrides RENAME quarfel
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_CONTACT "${QUARFEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console drill in mental arithmetic")
# Lines as the package's control file wants them, under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "quarfel asks rounds of addition or subtraction problems on random whole"
  "numbers of 1 to 18 digits and times each answer. After each round it prints"
  "a report with a mark out of 100 and a rating, and makes the next round harder"
  "or easier: more digits, less time, or more problems.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
# The values reach cpack as written here, quotes and backslashes included.
set(CPACK_VERBATIM_VARIABLES ON)
configure_file(package/cpack-options.cmake.in cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack-options.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ARM packages (cmake/aarch64-linux-gnu.cmake, arm-linux-gnueabihf.cmake): the toolchain file
# names the package's architecture, where cpack would name the build machine's.
if(quarfel_debian_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${quarfel_debian_architecture})
endif()

# Windows: a 64-bit installer into Program Files, with a Start-menu entry and an uninstaller.
set(CPACK_PACKAGE_INSTALL_DIRECTORY quarfel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY quarfel)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME quarfel)
set(CPACK_NSIS_PACKAGE_NAME quarfel)
set(CPACK_NSIS_MENU_LINKS quarfel.exe quarfel)
set(CPACK_NSIS_INSTALLED_ICON_NAME quarfel.exe)
# CPack's script alone makes a 32-bit installer (which installs into the 32-bit Program Files,
# and which Wine without its 32-bit part cannot run), stores the files' times from the build,
# so that no two builds match, and leaves the vendor's registry key behind, empty.
string(JOIN "\n" CPACK_NSIS_DEFINES
  "Target amd64-unicode"
  "SetDateSave off"
  "Function un.onUninstSuccess"
  "  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\""
  "FunctionEnd")
include(CPack)
