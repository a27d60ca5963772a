# Runs PROGRAM (a command line: an emulator may come first) with INPUT as its standard input and
# compares what it writes with EXPECTED, whose line ends become CR LF when LINE_END is CRLF. A run
# that can write its output says nothing on standard error.
get_filename_component(actual_dir ${ACTUAL} DIRECTORY)
file(MAKE_DIRECTORY ${actual_dir})
execute_process(COMMAND ${PROGRAM}
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${ACTUAL}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0\n${errors}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "unexpected standard error:\n${errors}")
endif()
file(READ ${EXPECTED} text)
if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
set(expected_here ${ACTUAL}.expected)
file(WRITE ${expected_here} "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected_here} ${ACTUAL}
  RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "output differs from ${EXPECTED}; see ${ACTUAL}\n"
    "  (diff ${expected_here} ${ACTUAL})")
endif()
