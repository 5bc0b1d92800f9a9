# CTest tells that a test was skipped, but not why: it shows a test's output only when the test
# fails. A skipped test says why in its output, and CTest keeps every test's output in its log
# (Testing/Temporary/LastTest.log): run after the tests (CTEST_CUSTOM_POST_TEST, which
# tests/CMakeLists.txt sets), this prints each skipped test's name with its reason, so that
# ctest's own output names them. A reason is a line "skipped: REASON", as the end-to-end runner
# and the scripts print it, or the message of GoogleTest's GTEST_SKIP.
#
# Run as: cmake -DLOG=<build folder>/Testing/Temporary/LastTest.log -P skip_reasons.cmake

# Sets OUT to the lines "NAME: REASON", one for each test of the CTest log text LOG_TEXT whose
# output tells that it was skipped, in the log's order.
function(skip_reasons log_text out)
  # The log's lines as the tests printed them: a Windows program's end in CR LF. A semicolon
  # would split CMake's lists.
  string(REPLACE "\r" "" text "${log_text}")
  string(REPLACE ";" "," text "${text}")
  string(REGEX MATCHALL "\n[0-9]+/[0-9]+ Testing: [^\n]*|\nskipped: [^\n]*|: Skipped\n[^\n]*"
         found "\n${text}")
  set(lines)
  set(name "")
  set(told "")
  foreach(piece IN LISTS found)
    if(piece MATCHES "^\n[0-9]+/[0-9]+ Testing: (.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(told "")
    elseif(NOT name STREQUAL told AND piece MATCHES "^(\nskipped|: Skipped\n)[: ]*(.*)$")
      set(reason "${CMAKE_MATCH_2}")
      if(reason STREQUAL "")
        set(reason "(it gives no reason)")
      endif()
      list(APPEND lines "${name}: ${reason}")
      # One reason a test: a test run again for each of its variants tells the first.
      set(told "${name}")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# CTest writes the log as LOG.tmp, renamed to LOG once it has run this: the log of the tests
# just run is LOG.tmp, and LOG that of an earlier run, but where this is run by hand.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED LOG)
  set(log_text "")
  if(EXISTS "${LOG}.tmp")
    file(READ "${LOG}.tmp" log_text)
  elseif(EXISTS "${LOG}")
    file(READ "${LOG}" log_text)
  endif()
  skip_reasons("${log_text}" lines)
  if(lines)
    list(JOIN lines "\n  " shown)
    message(NOTICE "Why tests were skipped:\n  ${shown}")
  endif()
endif()
