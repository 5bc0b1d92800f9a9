# Run as: cmake -DPAGE=<manual page> -P groff_warnings.cmake
# groff, which man runs, reads the manual page with every warning on (-ww) and nothing
# formatted (-z): it must say nothing at all, as groff ends with status 0 whatever it warns of
# (a byte past ASCII, an unknown request or escape, a macro called wrongly). Where groff is
# missing the test is skipped, saying so.
cmake_minimum_required(VERSION 3.25)

find_program(GROFF groff)
if(NOT GROFF OR NOT EXISTS "${GROFF}")
  message("skipped: groff is not installed (apt-get install groff)")
  return()
endif()
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR NOT said STREQUAL "")
  message(SEND_ERROR "groff -man -ww -z ${PAGE} ended with status ${status} and said:\n${said}")
endif()
