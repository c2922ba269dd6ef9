# Web build: the program in one HTML page (web/, the `web` preset).
if(NOT EMSCRIPTEN)
  return()
endif()

# A read awaits the page's input through Asyncify; main runs through ccall's async mode, whose
# promise settles when the program ends, and the wasm goes inside the script. No read is reached
# through a function pointer, so Asyncify leaves indirect calls alone (a third of the wasm), and
# the small allocator does for a program that allocates almost nothing.
target_link_options(quarfel PRIVATE
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT -sSINGLE_FILE -sMODULARIZE -sEXPORT_NAME=createQuarfel
  -sENVIRONMENT=web -sFILESYSTEM=0 -sMALLOC=emmalloc -sSUPPORT_ERRNO=0 -sDYNAMIC_EXECUTION=0
  -sTEXTDECODER=2 -Oz
  -sINCOMING_MODULE_JS_API=[noInitialRun,quarfelWrite,quarfelDrawn,quarfelRead]
  -sEXPORTED_FUNCTIONS=_main,_malloc -sEXPORTED_RUNTIME_METHODS=ccall,setValue,allocateUTF8)
set(web_dir ${CMAKE_CURRENT_BINARY_DIR}/web)
file(MAKE_DIRECTORY ${web_dir})
# The one glyph that the page needs and not every system has, the full-width question mark, cut
# from Debian's fonts-droid-fallback (Apache 2.0) by fonttools.
set(wide_font ${web_dir}/wide.woff2)
add_custom_command(OUTPUT ${wide_font}
  COMMAND ${QUARFEL_PYFTSUBSET} ${QUARFEL_WIDE_FONT} --unicodes=U+FF1F --flavor=woff2
          --no-hinting --output-file=${wide_font}
  DEPENDS ${QUARFEL_WIDE_FONT}
  COMMENT "Cutting the full-width question mark from ${QUARFEL_WIDE_FONT}")
# The page's modules, with the program as the module 'quarfel-program', in one minified script;
# its style and its service worker, minified.
file(GLOB_RECURSE modules CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/site/*.js)
list(FILTER modules EXCLUDE REGEX "/sw\\.js$")
# Emscripten writes a CommonJS module, whatever web/package.json says of the tools' scripts.
file(WRITE ${web_dir}/modules/package.json "{\"type\": \"commonjs\"}\n")
add_custom_command(OUTPUT ${web_dir}/page.js
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quarfel> ${web_dir}/modules/quarfel-program.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${web_dir}/modules
          ${QUARFEL_ESBUILD} ${CMAKE_CURRENT_SOURCE_DIR}/web/site/main.js --bundle --format=iife
          --minify --charset=utf8 --log-level=warning --outfile=${web_dir}/page.js
  DEPENDS quarfel ${modules}
  COMMENT "Bundling the page's modules and the program")
add_custom_command(OUTPUT ${web_dir}/sw.js
  COMMAND ${QUARFEL_ESBUILD} ${CMAKE_CURRENT_SOURCE_DIR}/web/site/sw.js --minify
          --log-level=warning --outfile=${web_dir}/sw.js
  DEPENDS web/site/sw.js
  COMMENT "Minifying the service worker")
add_custom_command(OUTPUT ${web_dir}/style.css
  COMMAND ${QUARFEL_ESBUILD} ${CMAKE_CURRENT_SOURCE_DIR}/web/site/style.css --minify
          --log-level=warning --outfile=${web_dir}/style.css
  DEPENDS web/site/style.css
  COMMENT "Minifying the page's style")
set(site ${CMAKE_CURRENT_BINARY_DIR}/site/index.html)
add_custom_command(OUTPUT ${site} ${CMAKE_CURRENT_BINARY_DIR}/site/sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/site/index.html
          -DSCRIPT=${web_dir}/page.js -DSTYLE=${web_dir}/style.css
          -DWORKER=${web_dir}/sw.js -DFONT=${wide_font}
          -DFONT_COPYRIGHT=${QUARFEL_WIDE_FONT_COPYRIGHT}
          -DFONT_LICENCE=${QUARFEL_APACHE_LICENCE} -DOUT=${site}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/site.cmake
  DEPENDS web/site/index.html ${web_dir}/sw.js cmake/site.cmake ${web_dir}/page.js
          ${web_dir}/style.css ${wide_font}
  COMMENT "Writing the site, ${site}")
add_custom_target(site ALL DEPENDS ${site})
