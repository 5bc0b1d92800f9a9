# Run as: cmake -P skip_reasons_test.cmake
# The reasons of the skipped tests are found in a CTest log as CTest writes it: the tests'
# outputs between the lines that name each test, some passed, some failed, some skipped.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../skip_reasons.cmake)

# One test's part of the log, its output OUTPUT.
function(logged number name output out)
  set(${out} "${${out}}${number}/9 Testing: ${name}
${number}/9 Test: ${name}
Command: \"/bin/${name}\"
Directory: /build/tests
\"${name}\" start time: Jan 02 00:46 UTC
Output:
----------------------------------------------------------
${output}<end of output>
Test time =   0.00 sec
----------------------------------------------------------
Test Passed.
\"${name}\" end time: Jan 02 00:46 UTC
\"${name}\" time elapsed: 00:00:00
----------------------------------------------------------

" PARENT_SCOPE)
endfunction()

set(log "Start testing: Jan 02 00:46 UTC\n----------------------------------------------------------\n")
logged(1 passes "[ RUN      ] A.B\n[       OK ] A.B (0 ms)\n" log)
logged(2 e2e.script "skipped: this user reads files whatever their permissions\n" log)
logged(3 Suite.Gtest "[ RUN      ] Suite.Gtest\n/src/a_test.cpp:61: Skipped\nno pipe; here\n\n[  SKIPPED ] Suite.Gtest (0 ms)\n" log)
logged(4 Suite.Windows "[ RUN      ] Suite.Windows\r\nZ:\\src\\a_test.cpp:9: Skipped\r\nnot under wine\r\n\r\n[  SKIPPED ] Suite.Windows\r\n" log)
logged(5 Suite.Bare "[ RUN      ] Suite.Bare\n/src/a_test.cpp:7: Skipped\n\n[  SKIPPED ] Suite.Bare (0 ms)\n" log)
logged(6 e2e.variants "run with the arguments: -j 1\nskipped: first\nrun with the arguments: -q\nskipped: second\n" log)
logged(7 fails "expected skipped: nothing\nFAILED\n" log)
string(APPEND log "End testing: Jan 02 00:46 UTC\n")

skip_reasons("${log}" lines)
set(expected
    "e2e.script: this user reads files whatever their permissions"
    "Suite.Gtest: no pipe, here"
    "Suite.Windows: not under wine"
    "Suite.Bare: (it gives no reason)"
    "e2e.variants: first")
if(NOT lines STREQUAL expected)
  list(JOIN expected "\n  " expected_text)
  list(JOIN lines "\n  " found_text)
  message(SEND_ERROR "expected:\n  ${expected_text}\nfound:\n  ${found_text}")
endif()
skip_reasons("" lines)
if(NOT lines STREQUAL "")
  message(SEND_ERROR "an empty log gave: ${lines}")
endif()
