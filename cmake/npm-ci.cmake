# Installs the page's tools in web/node_modules with `npm ci`, as web/package-lock.json pins them,
# unless they were installed so from these very package.json and lock: npm ci always starts again
# from nothing, a minute's work, and the builds and CI stages that share the tools need not.
#
#     cmake -DNPM=npm [-DFRESH=ON] [-DREQUIRED=OFF] -P cmake/npm-ci.cmake
#
# FRESH=ON installs them again whatever is there, as CI does once a run. REQUIRED=OFF makes a
# failed install a warning: the native build's tests mostly need none of the tools.
cmake_minimum_required(VERSION 3.21)
get_filename_component(web "${CMAKE_CURRENT_LIST_DIR}/../web" ABSOLUTE)
set(stamp "${web}/node_modules/.quarfel-installed")
if(NOT NPM)
  set(NPM npm)
endif()

# Two builds at once (native and web) would otherwise both install into the one folder. The lock
# is a file of its own, outside the clone: CMake empties the file it locks.
string(SHA256 clone "${web}")
if(DEFINED ENV{TMPDIR})
  set(temporary "$ENV{TMPDIR}")
else()
  set(temporary /tmp)
endif()
file(LOCK "${temporary}/quarfel-npm-ci-${clone}.lock" TIMEOUT 900)
file(SHA256 "${web}/package.json" manifest)
file(SHA256 "${web}/package-lock.json" lock)
set(installed "package.json ${manifest}\npackage-lock.json ${lock}\n")
if(EXISTS "${stamp}" AND NOT FRESH)
  file(READ "${stamp}" found)
  if(found STREQUAL installed)
    return()
  endif()
endif()

message(STATUS "Installing the page's tools in ${web}/node_modules with npm ci")
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${web}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  set(level FATAL_ERROR)
  if(DEFINED REQUIRED AND NOT REQUIRED)
    set(level WARNING)
  endif()
  message(${level} "npm ci in ${web} failed (${status}); the tests that need its tools will fail, "
                   "naming them:\n${out}")
  return()
endif()
file(WRITE "${stamp}" "${installed}")
