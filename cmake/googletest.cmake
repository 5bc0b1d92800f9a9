# Decides whether the tests are built, and finds GoogleTest for them. PAGEBUILDER_TESTS is ON
# (GoogleTest is then required), OFF, or AUTO (built when GoogleTest is found), so that the
# program itself needs nothing but CMake and a compiler. Sets PAGEBUILDER_BUILD_TESTS.
string(TOUPPER "${PAGEBUILDER_TESTS}" tests_wanted)
set(PAGEBUILDER_BUILD_TESTS OFF)
if(NOT tests_wanted STREQUAL "AUTO" AND NOT PAGEBUILDER_TESTS)
  return()
endif()
set(gtest_required REQUIRED)
if(tests_wanted STREQUAL "AUTO")
  set(gtest_required)
endif()

if(CMAKE_CROSSCOMPILING AND WIN32)
  # No GoogleTest is installed for the target: build it from the sources Debian ships.
  set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  if(EXISTS ${GOOGLETEST_SOURCE}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
    set(PAGEBUILDER_BUILD_TESTS ON)
  elseif(gtest_required)
    message(FATAL_ERROR "The tests need GoogleTest's sources in ${GOOGLETEST_SOURCE} "
                        "(apt-get install googletest), or set GOOGLETEST_SOURCE")
  endif()
else()
  # Found quietly, so that a missing GoogleTest is told once, with the package that brings it.
  find_package(GTest QUIET)
  set(PAGEBUILDER_BUILD_TESTS ${GTest_FOUND})
  if(NOT GTest_FOUND AND gtest_required)
    message(FATAL_ERROR "The tests need GoogleTest, which was not found (apt-get install "
                        "libgtest-dev); or configure with -DPAGEBUILDER_TESTS=OFF to build "
                        "pagebuilder without them")
  endif()
endif()

if(NOT PAGEBUILDER_BUILD_TESTS AND NOT gtest_required)
  # A status line, for the reason told where the .deb's tools are not found (packaging.cmake).
  message(STATUS "GoogleTest not found: building pagebuilder without its tests "
                 "(apt-get install libgtest-dev adds them; -DPAGEBUILDER_TESTS=ON makes them "
                 "required)")
endif()
