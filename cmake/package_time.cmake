# The time of every file in a package and of the package's own members: SOURCE_DATE_EPOCH, and
# unless the caller sets it the date of the last commit of the sources, so that two builds of one
# commit give byte-identical packages. cpack reads this file before it makes each package
# (cmake/packaging.cmake); run as a script it prints the time, for the static tarball:
#   cmake -DCPACK_TIRVO_SOURCE_DIR=<source folder> -P cmake/package_time.cmake
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_TIRVO_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "$ENV{SOURCE_DATE_EPOCH}")
endif()
