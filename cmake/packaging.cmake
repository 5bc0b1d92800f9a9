# The packages that cpack makes from a build folder: a .zip everywhere (for Windows it is the
# package), and on a Debian system a .deb as well.
set(CPACK_PACKAGE_NAME pagebuilder)
set(CPACK_PACKAGE_VENDOR "pagebuilder developers")
# Whoever makes the packages names themselves: the .deb's maintainer, who signs its changelog.
set(PAGEBUILDER_MAINTAINER "pagebuilder developer <dev@pagebuilder.invalid>" CACHE STRING
    "The packages' maintainer, as Name <address>: the .deb's Maintainer, who signs its changelog")
set(CPACK_PACKAGE_CONTACT "${PAGEBUILDER_MAINTAINER}")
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
endif()

# Whether cpack makes the .deb as well, as PAGEBUILDER_DEB asks: ON (the package preset sets
# it) stops the configure step when the .deb cannot be made, so that the preset never passes
# with the .zip alone; AUTO makes it when it can, and says why when it cannot.
string(TOUPPER "${PAGEBUILDER_DEB}" deb_wanted)
set(deb_required OFF)
if(PAGEBUILDER_DEB AND NOT deb_wanted STREQUAL "AUTO")
  set(deb_required ON)
endif()
if(WIN32 AND deb_required)
  message(FATAL_ERROR "A .deb holds a program for Debian, not for Windows: configure with "
                      "-DPAGEBUILDER_DEB=OFF, or AUTO")
elseif(NOT WIN32 AND PAGEBUILDER_DEB)
  find_program(PAGEBUILDER_DPKG dpkg)
  # cpack asks file which of the package's files are programs (dpkg-dev does not bring it),
  # and reads their dependencies with dpkg-shlibdeps, from dpkg-dev: a .deb without its
  # dependencies would install where it cannot run.
  find_program(PAGEBUILDER_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(PAGEBUILDER_FILE file)
  set(deb_tools_missing)
  # A program found by an earlier configure is kept in the cache, even once it is removed.
  foreach(tool DPKG DPKG_SHLIBDEPS FILE)
    if(NOT PAGEBUILDER_${tool} OR NOT EXISTS "${PAGEBUILDER_${tool}}")
      string(TOLOWER ${tool} name)
      string(REPLACE _ - name ${name})
      list(APPEND deb_tools_missing ${name})
    endif()
  endforeach()
  list(JOIN deb_tools_missing ", " deb_tools_missing_text)
  if(NOT deb_tools_missing)
    list(APPEND CPACK_GENERATOR DEB)
  elseif(deb_required)
    message(FATAL_ERROR "PAGEBUILDER_DEB=ON (as the package preset sets) asks for the .deb, "
                        "which needs dpkg, dpkg-shlibdeps and file; not found: "
                        "${deb_tools_missing_text}. On Debian, install them with apt-get install "
                        "dpkg-dev file; or configure with -DPAGEBUILDER_DEB=AUTO to make the "
                        ".zip alone")
  elseif(NOT "dpkg" IN_LIST deb_tools_missing)
    # Told only on a system of .debs: elsewhere the .zip alone is what is wanted. A status
    # line, on standard output with the rest of the configure step's lines: a notice goes to
    # standard error, where CMake flushes what it printed before in the middle of the line.
    message(STATUS "cpack makes no .deb, which needs dpkg-shlibdeps and file; not found: "
                   "${deb_tools_missing_text} (apt-get install dpkg-dev file adds them; "
                   "-DPAGEBUILDER_DEB=ON makes them required)")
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
# Each component its own .deb: pagebuilder, which needs nothing but the C and C++ runtimes,
# and pagebuilder-serve, which needs pagebuilder's package of the same version and the HTTP
# library. The .zip holds both.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL pagebuilder)
if(PAGEBUILDER_SERVE_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL serve)
endif()
set(CPACK_DEBIAN_PAGEBUILDER_PACKAGE_NAME pagebuilder)
set(CPACK_DEBIAN_SERVE_PACKAGE_NAME pagebuilder-serve)
set(CPACK_DEBIAN_SERVE_PACKAGE_DEPENDS "pagebuilder (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_SERVE_DESCRIPTION [[
development server with live reload for pagebuilder sites
pagebuilder-serve builds a site as pagebuilder does, serves the folder it is
built in over HTTP on 127.0.0.1, and builds it again whenever an input
changes. Each page sent carries a small script: the open tabs whose page or
whose stylesheets, images or scripts changed reload by themselves, a changed
stylesheet is swapped in place, and the build's problems are shown over the
page. A request made while a build runs waits for it, so that no page is sent
cut short or from two builds. The pages on disk are never changed.]])
set(CPACK_DEBIAN_SERVE_DESCRIPTION "${CPACK_COMPONENT_SERVE_DESCRIPTION}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip-manual-pages.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/debian-docs.cmake)

include(CPack)
