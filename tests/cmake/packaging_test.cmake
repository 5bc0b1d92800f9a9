# Run as: cmake -DSOURCE_DIR=<checkout> -DBINARY_DIR=<scratch folder> -DGENERATOR=<generator>
#               -DCXX_COMPILER=<compiler> -P packaging_test.cmake
# Each case configures the project with the tools that the .deb needs found or missing, as
# PAGEBUILDER_DEB asks for it, and checks whether the configure step passes, what it tells,
# and which packages cpack is left to make; every case that differs is reported. Configuring
# only looks for the tools, so cmake itself stands in for each one found, and a path to
# nothing for each one missing. The cases share one build folder, so that only the first
# detects the compiler.
cmake_minimum_required(VERSION 3.25)

set(scratch ${BINARY_DIR}/packaging)
file(REMOVE_RECURSE ${scratch})

# Configures with PAGEBUILDER_DEB=DEB and the tools as TOOLS says (a list of "found" or
# "missing" for dpkg, dpkg-shlibdeps and file), and checks that it passes or "fails" as
# OUTCOME says, leaves cpack the GENERATORS when it passes, and tells TOLD (its lines joined,
# each run of blanks as one) or, when TOLD is empty, nothing about a .deb.
function(expect name deb tools outcome generators told)
  set(definitions)
  set(variables DPKG DPKG_SHLIBDEPS FILE)
  foreach(variable tool IN ZIP_LISTS variables tools)
    set(path ${CMAKE_COMMAND})
    if(tool STREQUAL "missing")
      set(path ${scratch}/nowhere/${variable})
    endif()
    list(APPEND definitions -DPAGEBUILDER_${variable}=${path})
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${scratch}/build -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DPAGEBUILDER_TESTS=OFF
            -DPAGEBUILDER_DEB=${deb} ${definitions}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  set(faults)
  if(outcome STREQUAL "fails" AND status EQUAL 0)
    list(APPEND faults "it passed")
  elseif(NOT outcome STREQUAL "fails" AND NOT status EQUAL 0)
    list(APPEND faults "it failed")
  endif()
  if(status EQUAL 0)
    file(READ ${scratch}/build/CPackConfig.cmake config)
    string(REGEX MATCH "\nset\\(CPACK_GENERATOR \"([^\"]*)\"\\)" made "${config}")
    if(NOT CMAKE_MATCH_1 STREQUAL generators)
      list(APPEND faults "cpack is left with '${CMAKE_MATCH_1}'")
    endif()
  endif()
  if(told STREQUAL "")
    string(FIND "${flat}" ".deb" found)
    if(NOT found EQUAL -1)
      list(APPEND faults "it told of the .deb")
    endif()
  else()
    string(FIND "${flat}" "${told}" found)
    if(found EQUAL -1)
      list(APPEND faults "it did not tell '${told}'")
    endif()
  endif()
  if(faults)
    list(JOIN faults "; " faults)
    message(SEND_ERROR "${name}: ${faults}; it printed:\n${output}")
  endif()
endfunction()

set(stop "PAGEBUILDER_DEB=ON (as the package preset sets) asks for the .deb, which needs dpkg, \
dpkg-shlibdeps and file; not found:")
set(install "On Debian, install them with apt-get install dpkg-dev file; or configure with \
-DPAGEBUILDER_DEB=AUTO to make the .zip alone")
set(notice "cpack makes no .deb, which needs dpkg-shlibdeps and file; not found:")
set(adds "(apt-get install dpkg-dev file adds them; -DPAGEBUILDER_DEB=ON makes them required)")

expect("asked for, with every tool" ON "found;found;found" passes "ZIP;DEB" "")
expect("asked for, without file" ON "found;found;missing" fails "" "${stop} file. ${install}")
expect("asked for, without dpkg-shlibdeps" ON "found;missing;found" fails ""
       "${stop} dpkg-shlibdeps. ${install}")
expect("asked for, without dpkg-dev or file" ON "found;missing;missing" fails ""
       "${stop} dpkg-shlibdeps, file. ${install}")
expect("asked for, off Debian" ON "missing;missing;missing" fails ""
       "${stop} dpkg, dpkg-shlibdeps, file. ${install}")
expect("when it can, with every tool" AUTO "found;found;found" passes "ZIP;DEB" "")
expect("when it can, without file" AUTO "found;found;missing" passes "ZIP"
       "${notice} file ${adds}")
expect("when it can, without dpkg-shlibdeps" AUTO "found;missing;found" passes "ZIP"
       "${notice} dpkg-shlibdeps ${adds}")
expect("when it can, off Debian" AUTO "missing;missing;missing" passes "ZIP" "")
expect("never" OFF "found;found;found" passes "ZIP" "")

# What configuring tells of a tool or a library not found stands on lines of its own, also when
# it goes through a pipe after a preset's variables, which CMake prints on standard output
# while a notice goes to standard error: a build folder configured before (so that nothing
# else is printed first) is configured again, with the preset, its output into one pipe.
function(expect_line_of_its_own definition line)
  set(folder ${scratch}/preset-notices)
  foreach(run first again)
    execute_process(
      COMMAND ${CMAKE_COMMAND} --preset default -B ${folder} -G ${GENERATOR}
              -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${definition}
      WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output
      ERROR_VARIABLE output)
  endforeach()
  # A status line begins with "-- ".
  string(FIND "${output}" "\n${line}\n" found)
  string(FIND "${output}" "\n-- ${line}\n" found_as_status)
  if(NOT status EQUAL 0 OR (found EQUAL -1 AND found_as_status EQUAL -1))
    message(SEND_ERROR "configured again with ${definition}: status ${status}, and no line "
                       "'${line}' of its own; it printed:\n${output}")
  endif()
endfunction()
expect_line_of_its_own(-DPAGEBUILDER_FILE=${scratch}/nowhere/FILE "${notice} file ${adds}")
expect_line_of_its_own(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  "GoogleTest not found: building pagebuilder without its tests (apt-get install libgtest-dev \
adds them; -DPAGEBUILDER_TESTS=ON makes them required)")

# The .deb's maintainer, who signs its changelog too, is a cache variable: a placeholder by
# default, and whoever makes the packages as they set it.
function(expect_maintainer name definitions maintainer)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${scratch}/build ${definitions}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(READ ${scratch}/build/CPackConfig.cmake config)
  string(REGEX MATCH "\nset\\(CPACK_PACKAGE_CONTACT \"([^\"]*)\"\\)" set "${config}")
  if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1 STREQUAL maintainer)
    message(SEND_ERROR "${name}: status ${status}, the package's contact is "
                       "'${CMAKE_MATCH_1}' rather than '${maintainer}'; it printed:\n${output}")
  endif()
endfunction()
expect_maintainer("the maintainer by default" "" "pagebuilder developer <dev@pagebuilder.invalid>")
expect_maintainer("the maintainer as set" "-DPAGEBUILDER_MAINTAINER=A Packager <a@example.org>"
                  "A Packager <a@example.org>")

# The package preset asks for the .deb, so that its workflow stops rather than make the .zip
# alone.
execute_process(
  COMMAND ${CMAKE_COMMAND} --preset package -B ${scratch}/preset
          -DPAGEBUILDER_DPKG=${CMAKE_COMMAND} -DPAGEBUILDER_DPKG_SHLIBDEPS=${CMAKE_COMMAND}
          -DPAGEBUILDER_FILE=${scratch}/nowhere/FILE
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
string(FIND "${flat}" "${stop} file. ${install}" found)
if(status EQUAL 0 OR found EQUAL -1)
  message(SEND_ERROR "the package preset without file: status ${status}; it printed:\n${output}")
endif()
