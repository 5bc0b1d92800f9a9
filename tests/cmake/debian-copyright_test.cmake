# Run as: cmake -DSOURCE_DIR=<checkout> -P debian-copyright_test.cmake
# Each case turns a licence text into a Debian copyright file and compares the result, or the
# error, with the expected text exactly; every case that differs is reported.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/debian-copyright.cmake)

set(contact "A Maintainer <a@example.org>")
set(header [=[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pkg
Upstream-Contact: A Maintainer <a@example.org>

Files: *
]=])

# Converts LICENSE and checks the copyright file against EXPECTED and the error against PROBLEM.
function(expect name license expected problem)
  debian_copyright("${license}" pkg "${contact}" copyright error)
  if(NOT "${copyright}" STREQUAL "${expected}" OR NOT "${error}" STREQUAL "${problem}")
    message(SEND_ERROR "${name}:\n--- expected (error '${problem}'):\n${expected}\n"
                       "--- got (error '${error}'):\n${copyright}")
  endif()
endfunction()

expect("the licence's paragraphs, with its empty lines as dots" [=[
MIT License

Copyright (c) 2026 the pkg authors

First paragraph,
on two lines; [with] brackets.

Second paragraph.
]=] "${header}Copyright: 2026 the pkg authors
License: Expat
 First paragraph,
 on two lines; [with] brackets.
 .
 Second paragraph.
" "")

expect("several holders, blank lines around, CR LF line ends and no final line feed"
       "\n\nMIT License\r\n\r\nCopyright (c) 2020 One\r\nCopyright (C) 2021-2026 Two\r\n\r\nText.\r\n\r\n\r\n"
       "${header}Copyright: 2020 One\n 2021-2026 Two\nLicense: Expat\n Text.\n" "")

expect("a licence without a title"
       "Copyright (c) 2026 the pkg authors\n\nText.\n" ""
       "'Copyright (c) 2026 the pkg authors' names no licence known here (known: MIT License)")
expect("another licence" "BSD Zero Clause License\n\nCopyright (c) 2026 X\n\nText.\n" ""
       "'BSD Zero Clause License' names no licence known here (known: MIT License)")
expect("no copyright line" "MIT License\n\nText.\n" ""
       "no 'Copyright (c) ...' line after the title 'MIT License'")
expect("only a title" "MIT License\n" ""
       "no 'Copyright (c) ...' line after the title 'MIT License'")
expect("an empty text" "\n\n" "" "the licence text is empty")
expect("no licence text" "MIT License\n\nCopyright (c) 2026 X\n\n\n" ""
       "no licence text after the copyright lines")

# The project's own LICENSE, as the .deb will carry it: every line of it, in order.
file(READ "${SOURCE_DIR}/LICENSE" license)
debian_copyright("${license}" pagebuilder "${contact}" copyright error)
if(NOT error STREQUAL "")
  message(SEND_ERROR "LICENSE: ${error}")
elseif(NOT copyright MATCHES "\nCopyright: [0-9]+ the pagebuilder authors\nLicense: Expat\n")
  message(SEND_ERROR "LICENSE gives another holder or licence:\n${copyright}")
else()
  string(REGEX REPLACE "^.*\nLicense: Expat\n" "" text "${copyright}")
  string(REGEX REPLACE "^ " "" text "${text}")
  string(REPLACE "\n .\n" "\n\n" text "${text}")
  string(REPLACE "\n " "\n" text "${text}")
  string(FIND "${license}" "${text}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "The copyright file's licence text is not LICENSE's:\n${text}")
  endif()
endif()
