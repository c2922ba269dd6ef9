# Reproducible builds: every timestamp a build writes (manual page, changelog, packages) is the
# last commit's time, so that two builds of one commit give the same bytes; SOURCE_DATE_EPOCH, if
# set, wins. Sets quarfel_epoch and quarfel_date.
include("${CMAKE_CURRENT_LIST_DIR}/commit-time.cmake")
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(commit_time "")
  if(EXISTS "${PROJECT_SOURCE_DIR}/.git")
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" RESULT_VARIABLE git_failed
                      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(git_failed OR NOT commit_time MATCHES "^[0-9]+$")
        set(commit_time "")
      endif()
    endif()
    set(commit_files "${PROJECT_SOURCE_DIR}/.git/HEAD" "${PROJECT_SOURCE_DIR}/.git/logs/HEAD")
    # Without git, or where git refuses the clone (another user's, say), .git read directly.
    if(commit_time STREQUAL "")
      quarfel_commit_time("${PROJECT_SOURCE_DIR}" commit_time commit_files)
    endif()
    if(commit_time STREQUAL "")
      message(FATAL_ERROR "The time of the last commit, which the build writes into the manual "
        "page and the packages, cannot be read from ${PROJECT_SOURCE_DIR}/.git. Install git "
        "(apt-get install git), or set SOURCE_DATE_EPOCH to the time to write, in seconds.")
    endif()
    # A new commit configures again, so that the dates follow it.
    foreach(file IN LISTS commit_files)
      if(EXISTS "${file}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
      endif()
    endforeach()
  else()
    # In an archive of a commit (git archive, or the host's download of one), git wrote the time
    # into this file (.gitattributes).
    file(READ "${CMAKE_CURRENT_LIST_DIR}/archive-commit-time" commit_time)
    string(STRIP "${commit_time}" commit_time)
    if(NOT commit_time MATCHES "^[0-9]+$")
      set(commit_time "")
      message(STATUS "Neither a clone nor an archive of a commit: the build's dates are today's")
    endif()
  endif()
  if(NOT commit_time STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
  endif()
endif()
string(TIMESTAMP quarfel_epoch "%s" UTC)
string(TIMESTAMP quarfel_date "%Y-%m-%d" UTC)
# The build's folders stay out of what it builds (__FILE__, debug information).
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
