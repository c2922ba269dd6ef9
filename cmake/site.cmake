# Writes the site: one HTML file that opens from disk as well as from a server, the page template
# with its bundled script (the program and the page's modules), its style and its one-glyph font
# written into it, and its Content-Security-Policy allowing that script by hash; beside it the
# service worker, whose cache is named after the page.
# cmake -DTEMPLATE=web/site/index.html -DSCRIPT=page.js -DSTYLE=style.css -DWORKER=web/site/sw.js
#       -DFONT=wide.woff2 -DFONT_COPYRIGHT=copyright -DFONT_LICENCE=Apache-2.0
#       -DOUT=site/index.html -P cmake/site.cmake
cmake_minimum_required(VERSION 3.21)

foreach(name TEMPLATE SCRIPT STYLE WORKER FONT FONT_COPYRIGHT FONT_LICENCE OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "site.cmake needs -D${name}=")
  endif()
endforeach()

# Base64 of bytes given in hex, as data: URLs and script hashes take them.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 6 group)
    string(LENGTH "${group}" digits)
    string(SUBSTRING "${group}000000" 0 6 group)
    math(EXPR value "0x${group}")
    math(EXPR chars "${digits} / 2 + 1")
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 char)
        string(APPEND result "${char}")
        math(EXPR chars "${chars} - 1")
      else()
        string(APPEND result "=")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${TEMPLATE}" site)
# The template's indentation is for its readers; the scripts and style come in after this.
string(REGEX REPLACE "\n[ ]+" "\n" site "${site}")
foreach(part "page.js=${SCRIPT}" "style.css=${STYLE}")
  string(REGEX MATCH "^[^=]+" marker "${part}")
  string(REGEX REPLACE "^[^=]+=" "" file "${part}")
  file(READ "${file}" text)
  # A script may not hold its own end tag, nor a style.
  string(REPLACE "</script" "<\\/script" text "${text}")
  string(REPLACE "</style" "<\\/style" text "${text}")
  string(STRIP "${text}" text)
  if(text MATCHES "<!--")
    message(FATAL_ERROR "${file} holds \"<!--\", which an inline script cannot")
  endif()
  string(FIND "${site}" "/*@${marker}@*/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no place for ${marker}")
  endif()
  string(REPLACE "/*@${marker}@*/" "${text}" site "${site}")
endforeach()

# The full-width question mark of the continue prompt, for systems with no font that has it, with
# the notice and licence that its font asks every copy to carry.
file(READ "${FONT}" font HEX)
hex_to_base64("${font}" font)
file(READ "${FONT_COPYRIGHT}" copyright)
if(NOT copyright MATCHES "\nCopyright: ([^\n]*)")
  message(FATAL_ERROR "${FONT_COPYRIGHT} names no copyright holder")
endif()
set(copyright "${CMAKE_MATCH_1}")
file(READ "${FONT_LICENCE}" licence)
if(licence MATCHES "-->|--!>|<!--")
  message(FATAL_ERROR "${FONT_LICENCE} cannot go in an HTML comment")
endif()
# The notice and licence go in a comment at the page's end, where no style or script parses them.
string(REPLACE "/*@wide-font@*/" "@font-face{font-family:\"quarfel wide\";\
src:url(data:font/woff2;base64,${font}) format(\"woff2\");unicode-range:U+FF1F}" site "${site}")
string(REPLACE "<!--@font-licence@-->" "<!-- The full-width question mark (U+FF1F) of the page's
font \"quarfel wide\" is Droid Sans Fallback's, ${copyright}, under the Apache License,
Version 2.0:

${licence}-->
" site "${site}")

# An HTML parser reads every line end as a line feed, and hashes a script as it has read it.
string(REPLACE "\r\n" "\n" site "${site}")
string(REPLACE "\r" "\n" site "${site}")

# Every inline script, allowed by its hash and nothing else.
set(hashes "")
set(rest "${site}")
while(TRUE)
  string(FIND "${rest}" "<script" open)
  if(open EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(FIND "${rest}" ">" body)
  string(FIND "${rest}" "</script" close)
  if(body EQUAL -1 OR close LESS body)
    message(FATAL_ERROR "${TEMPLATE}: a script without its end")
  endif()
  math(EXPR body "${body} + 1")
  math(EXPR length "${close} - ${body}")
  string(SUBSTRING "${rest}" ${body} ${length} script)
  string(SHA256 digest "${script}")
  hex_to_base64("${digest}" digest)
  string(APPEND hashes " 'sha256-${digest}'")
  string(SUBSTRING "${rest}" ${close} -1 rest)
endwhile()
# The program fetches its WebAssembly from the data: URL inside it (Emscripten's loader). The
# manifest, a data: URL too, is let in by default-src, since WebKit logs manifest-src as an
# error; every other kind that would fall back to it is closed by name.
string(REPLACE "/*@csp@*/" "default-src data:; script-src${hashes} 'wasm-unsafe-eval'; \
connect-src data:; style-src 'unsafe-inline'; font-src data:; img-src data:; media-src 'none'; \
object-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'self'; base-uri 'none'; \
form-action 'none'" site "${site}")
file(WRITE "${OUT}" "${site}")

# A new page changes the worker's cache name, and so the worker, which the browser then updates.
string(SHA256 site_hash "${site}")
string(SUBSTRING "${site_hash}" 0 16 site_hash)
file(READ "${WORKER}" worker)
string(REPLACE "/*@site-hash@*/" "${site_hash}" worker "${worker}")
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(WRITE "${out_dir}/sw.js" "${worker}")
