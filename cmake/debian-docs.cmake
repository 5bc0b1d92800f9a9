# Run by cpack once the files are staged, before they are packed. A .deb carries its licence
# and its changelog as Debian's own packages do: the machine-readable `copyright` file made
# from LICENSE, and `changelog.gz` made from CHANGELOG.md, in place of those two files. The
# other packages keep LICENSE and CHANGELOG.md as they are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian-copyright.cmake)

# Every package's folder of documents: one package, or one a component, each under a folder
# of its own.
file(GLOB docs LIST_DIRECTORIES true
     "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/*" "${CPACK_TEMPORARY_DIRECTORY}/*/*/share/doc/*")
if(NOT docs)
  message(FATAL_ERROR "No share/doc/PACKAGE among the staged files in "
                      "${CPACK_TEMPORARY_DIRECTORY}")
endif()

# cpack signs the package with the same address.
set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
if(maintainer STREQUAL "")
  set(maintainer "${CPACK_PACKAGE_CONTACT}")
endif()

foreach(folder IN LISTS docs)
  get_filename_component(package "${folder}" NAME)
  if(NOT EXISTS "${folder}/LICENSE" OR NOT EXISTS "${folder}/CHANGELOG.md")
    message(FATAL_ERROR "No LICENSE and CHANGELOG.md in ${folder}")
  endif()

  file(READ "${folder}/LICENSE" license)
  debian_copyright("${license}" "${package}" "${maintainer}" copyright problem)
  if(NOT problem STREQUAL "")
    message(FATAL_ERROR "LICENSE: ${problem}")
  endif()

  file(READ "${folder}/CHANGELOG.md" markdown)
  debian_changelog("${markdown}" "${package}" "${maintainer}" changelog problem)
  if(NOT problem STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: ${problem}")
  endif()
  # A package whose changelog stops at an older release would tell its users nothing of theirs.
  string(REGEX MATCH "^[^ ]+ \\(([^)]+)\\)" newest "${changelog}")
  if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest release is ${CMAKE_MATCH_1}, but the package is "
                        "${CPACK_PACKAGE_VERSION}: give the release its entry")
  endif()

  file(REMOVE "${folder}/LICENSE" "${folder}/CHANGELOG.md")
  file(WRITE "${folder}/copyright" "${copyright}")
  file(WRITE "${folder}/changelog" "${changelog}")
  # Like Debian's own tools, gzip -9n stores no file name or time, so the .deb can be reproduced.
  execute_process(COMMAND gzip -9n "${folder}/changelog" COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${folder}/copyright" "${folder}/changelog.gz"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
