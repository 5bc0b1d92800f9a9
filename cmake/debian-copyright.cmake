# Turns LICENSE into the machine-readable copyright file that a Debian package carries, so
# that the two never disagree. LICENSE is a licence's title line, its "Copyright (c) ..."
# lines, then the licence's own text; the copyright file names the licence as Debian does
# and holds that text, each line indented by a blank and each empty line as " .".

# The functions keep these policies wherever they are called from, cpack's scripts included.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# Sets OUT to the copyright file made from the text LICENSE for PACKAGE, whose authors are
# reached at CONTACT ("Name <address>"), and ERROR to ""; or, when the text cannot be read,
# OUT to "" and ERROR to what is wrong with it.
function(debian_copyright license package contact out error)
  # Licence titles as LICENSE files write them, and the names Debian gives the licences.
  set(titles "MIT License")
  set(debian_names "Expat")

  set(title "")
  set(holders "")
  set(body "")
  set(text "${license}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR rest "${end} + 1")
    string(SUBSTRING "${text}" ${rest} -1 text)
    string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")

    if(title STREQUAL "")
      # The title is the first line that holds anything, and names the licence.
      set(title "${line}")
      if(NOT title STREQUAL "")
        list(FIND titles "${title}" known)
        if(known EQUAL -1)
          set(${out} "" PARENT_SCOPE)
          set(${error} "'${title}' names no licence known here (known: ${titles})" PARENT_SCOPE)
          return()
        endif()
        list(GET debian_names ${known} name)
      endif()
    elseif(body STREQUAL "" AND line MATCHES "^Copyright \\([cC]\\) +(.+)$")
      string(APPEND holders "\n ${CMAKE_MATCH_1}")
    elseif(holders STREQUAL "")
      if(NOT line STREQUAL "")
        set(${out} "" PARENT_SCOPE)
        set(${error} "no 'Copyright (c) ...' line after the title '${title}'" PARENT_SCOPE)
        return()
      endif()
    elseif(line STREQUAL "")
      if(NOT body STREQUAL "")
        string(APPEND body "\n .")
      endif()
    else()
      string(APPEND body "\n ${line}")
    endif()
  endwhile()

  if(title STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    set(${error} "the licence text is empty" PARENT_SCOPE)
    return()
  endif()
  if(holders STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    set(${error} "no 'Copyright (c) ...' line after the title '${title}'" PARENT_SCOPE)
    return()
  endif()
  # Empty lines at the end of the licence stand for nothing.
  string(REGEX REPLACE "(\n \\.)+$" "" body "${body}")
  if(body STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    set(${error} "no licence text after the copyright lines" PARENT_SCOPE)
    return()
  endif()
  # The first holder stands on the field's own line.
  string(REGEX REPLACE "^\n " "" holders "${holders}")

  set(${out} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${package}
Upstream-Contact: ${contact}

Files: *
Copyright: ${holders}
License: ${name}${body}
" PARENT_SCOPE)
  set(${error} "" PARENT_SCOPE)
endfunction()

cmake_policy(POP)
