# The page's tests' tools from npm, as web/package-lock.json pins them, in web/node_modules, where
# Node finds them from the tests: installed by cmake/npm-ci.cmake when missing or of another lock,
# and otherwise left alone, so that the native and web builds and CI share one install.
if(NOT quarfel_web_tools)
  return()
endif()
if(NOT QUARFEL_NPM)
  message(STATUS "No npm: the page's tests' tools are not installed; the tests that need them "
                 "fail, naming them")
  return()
endif()
# The web build's browser tests need them; of the native build's Node tests, only a few.
set(required OFF)
if(EMSCRIPTEN)
  set(required ON)
endif()
add_custom_target(web_tools ALL
  COMMAND ${CMAKE_COMMAND} -DNPM=${QUARFEL_NPM} -DREQUIRED=${required}
          -P ${PROJECT_SOURCE_DIR}/cmake/npm-ci.cmake
  VERBATIM)
