# The packages that cpack makes from a build folder: a .zip everywhere (for Windows it is the
# package), and on a Debian system a .deb as well.
set(CPACK_PACKAGE_NAME pagebuilder)
set(CPACK_PACKAGE_VENDOR "pagebuilder developers")
set(CPACK_PACKAGE_CONTACT "pagebuilder developer <dev@pagebuilder.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "static web page builder driven by two markup files")
# Debian shows the description as it is written: lines of less than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [[
pagebuilder builds a set of web pages from two markup files in the folder it
runs in: template.xml, which defines named templates, and page.xml, which lists
the pages. Templates write text, paste and test an entry's attributes, lay out
its sub-entries and write the date; page files can copy other files into a page
and bring in further page files. It reports its progress on the console, one
line per page; options make it work in another folder and end with a status
that tells a script whether anything went wrong.]])
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Users get the program without its debug information, as from any distribution.
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR ZIP)
if(NOT WIN32)
  # Name the machine in the .zip: it holds a program built for it.
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  find_program(PAGEBUILDER_DPKG dpkg)
  find_program(PAGEBUILDER_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(PAGEBUILDER_DPKG AND PAGEBUILDER_DPKG_SHLIBDEPS)
    list(APPEND CPACK_GENERATOR DEB)
  elseif(PAGEBUILDER_DPKG)
    # A .deb without its dependencies would install where it cannot run.
    message(NOTICE "dpkg-shlibdeps not found (apt-get install dpkg-dev): cpack makes no .deb")
  endif()
endif()

# The .deb, laid out and described as Debian's own packages are.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The dependencies are read from the program itself: the C and C++ runtimes it links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip-manual-pages.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/debian-docs.cmake)

include(CPack)
