# Writes the site as one HTML file that opens from disk as well as from a server: the page
# template with the terminal library, the program and the page's scripts written into it.
# cmake -DTEMPLATE=web/index.html -DNODE_MODULES=... -DPROGRAM=quarfel.js -DPAGE=web/page.js -DPROGRESS=web/progress.js -DOUT=site/index.html -P site.cmake
foreach(name TEMPLATE NODE_MODULES PROGRAM PROGRESS PAGE OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "site.cmake needs -D${name}=")
  endif()
endforeach()

file(READ "${TEMPLATE}" site)
foreach(part
    "xterm.css=${NODE_MODULES}/@xterm/xterm/css/xterm.css"
    "xterm.js=${NODE_MODULES}/@xterm/xterm/lib/xterm.js"
    "addon-fit.js=${NODE_MODULES}/@xterm/addon-fit/lib/addon-fit.js"
    "quarfel.js=${PROGRAM}"
    "progress.js=${PROGRESS}"
    "page.js=${PAGE}")
  string(REGEX MATCH "^[^=]+" marker "${part}")
  string(REGEX REPLACE "^[^=]+=" "" file "${part}")
  file(READ "${file}" text)
  # The source map is not shipped, and a script may not hold its own end tag.
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" text "${text}")
  string(REPLACE "</script" "<\\/script" text "${text}")
  # The terminal library's licence asks for its notice in every copy.
  string(FIND "${file}" "${NODE_MODULES}/" in_modules)
  if(in_modules EQUAL 0 AND file MATCHES "\\.js$")
    get_filename_component(package "${file}" DIRECTORY)
    get_filename_component(package "${package}" DIRECTORY)
    file(READ "${package}/LICENSE" licence)
    if(licence MATCHES "\\*/")
      message(FATAL_ERROR "${package}/LICENSE cannot go in a comment")
    endif()
    string(REPLACE "${NODE_MODULES}/" "" name "${package}")
    string(PREPEND text "/*! ${name}, licence:\n${licence}*/\n")
  endif()
  if(text MATCHES "<!--")
    message(FATAL_ERROR "${file} holds \"<!--\", which an inline script cannot")
  endif()
  string(FIND "${site}" "/*@${marker}@*/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no place for ${marker}")
  endif()
  string(REPLACE "/*@${marker}@*/" "${text}" site "${site}")
endforeach()
file(WRITE "${OUT}" "${site}")
