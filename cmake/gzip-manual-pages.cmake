# Run by cpack once the files are staged, before they are packed. Debian keeps manual pages
# gzipped; like its own tools, gzip -9n stores no file name or time, so the .deb can be
# reproduced. The other packages keep the page as it is.
if(CPACK_GENERATOR STREQUAL "DEB")
  # One package's files, or each component's under a folder of its own.
  file(GLOB pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]"
                  "${CPACK_TEMPORARY_DIRECTORY}/*/*/share/man/man[1-9]/*.[1-9]")
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
