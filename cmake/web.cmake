# Web build: the program in one HTML page (web/, the `web` preset).
if(NOT EMSCRIPTEN)
  return()
endif()

# A read awaits the page's input through Asyncify; main runs through ccall's async mode, whose
# promise settles when the program ends, and the wasm goes inside the script.
target_link_options(quarfel PRIVATE
  -sASYNCIFY -sSINGLE_FILE -sMODULARIZE -sEXPORT_NAME=createQuarfel -sENVIRONMENT=web
  -sFILESYSTEM=0 -sEXPORTED_FUNCTIONS=_main,_malloc
  -sEXPORTED_RUNTIME_METHODS=ccall,setValue,allocateUTF8)
set(web_dir ${CMAKE_CURRENT_BINARY_DIR}/web)
# The page's browser tests' tools from npm, as package-lock.json pins them, in the build tree;
# the site itself needs none of them, and builds without npm.
if(QUARFEL_NPM)
  add_custom_command(OUTPUT ${web_dir}/npm.stamp
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/package.json
            ${CMAKE_CURRENT_SOURCE_DIR}/web/package-lock.json ${web_dir}
    COMMAND ${QUARFEL_NPM} ci --no-audit --no-fund
    COMMAND ${CMAKE_COMMAND} -E touch ${web_dir}/npm.stamp
    WORKING_DIRECTORY ${web_dir}
    DEPENDS web/package.json web/package-lock.json
    COMMENT "Installing the page tests' tools with npm ci")
  add_custom_target(web_test_tools ALL DEPENDS ${web_dir}/npm.stamp)
else()
  message(STATUS "No npm: the site builds, without the tools of the page's browser tests")
endif()
file(MAKE_DIRECTORY ${web_dir})
# The one glyph that the page needs and not every system has, the full-width question mark, cut
# from Debian's fonts-droid-fallback (Apache 2.0) by fonttools.
set(wide_font ${web_dir}/wide.woff2)
add_custom_command(OUTPUT ${wide_font}
  COMMAND ${QUARFEL_PYFTSUBSET} ${QUARFEL_WIDE_FONT} --unicodes=U+FF1F --flavor=woff2
          --no-hinting --output-file=${wide_font}
  DEPENDS ${QUARFEL_WIDE_FONT}
  COMMENT "Cutting the full-width question mark from ${QUARFEL_WIDE_FONT}")
set(site ${CMAKE_CURRENT_BINARY_DIR}/site/index.html)
add_custom_command(OUTPUT ${site} ${CMAKE_CURRENT_BINARY_DIR}/site/sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
          -DPROGRAM=$<TARGET_FILE:quarfel>
          -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/web/page.js
          -DPROGRESS=${CMAKE_CURRENT_SOURCE_DIR}/web/progress.js
          -DWORKER=${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js -DFONT=${wide_font}
          -DFONT_COPYRIGHT=${QUARFEL_WIDE_FONT_COPYRIGHT}
          -DFONT_LICENCE=${QUARFEL_APACHE_LICENCE} -DOUT=${site}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/web/site.cmake
  DEPENDS quarfel web/index.html web/page.js web/progress.js web/sw.js web/site.cmake
          ${wide_font}
  COMMENT "Writing the site, ${site}")
add_custom_target(site ALL DEPENDS ${site})
