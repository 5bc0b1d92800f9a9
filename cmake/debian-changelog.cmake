# Turns CHANGELOG.md into the changelog that a Debian package carries, so that the two never
# disagree. The Markdown holds, newest first, one section a release:
#
#   ## 0.2.0 - 2026-12-22 10:45 UTC
#
#   ### Added
#
#   - An item, whose further lines
#     are indented by two blanks.
#
# Each release becomes an entry "PACKAGE (VERSION) unstable; urgency=medium", its ### headings
# items "* Heading:" with the list under them as "- " items, and its moment the entry's date.
# Anything above the first release (the title, an introduction) is left out, and so is a line
# that is a comment alone (<!-- ... -->), a note to the file's writers. The moment needs
# its time of day: two releases made on one day must still be told apart, newest first.

# The functions keep these policies wherever they are called from, cpack's scripts included.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# The day of the week of a date in the Gregorian calendar, 0 for Sunday.
function(_debian_changelog_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${out} ${weekday} PARENT_SCOPE)
endfunction()

# The number of days in a month of a year.
function(_debian_changelog_month_days year month out)
  set(days 31 28 31 30 31 30 31 31 30 31 30 31)
  math(EXPR index "${month} - 1")
  list(GET days ${index} count)
  if(month EQUAL 2)
    math(EXPR by4 "${year} % 4")
    math(EXPR by100 "${year} % 100")
    math(EXPR by400 "${year} % 400")
    if(by400 EQUAL 0 OR (by4 EQUAL 0 AND NOT by100 EQUAL 0))
      set(count 29)
    endif()
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# Sets OUT to the Debian changelog made from the Markdown text MARKDOWN for PACKAGE, each entry
# signed by MAINTAINER ("Name <address>"), and ERROR to ""; or, when the text cannot be read,
# OUT to "" and ERROR to what is wrong with it, naming its line.
function(debian_changelog markdown package maintainer out error)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(heading_form "## VERSION - YYYY-MM-DD HH:MM UTC")
  set(result "")
  set(body "")          # the current release's lines so far
  set(version "")       # the current release, "" above the first
  set(trailer "")
  set(moment "")        # YYYYMMDDHHMM of the current release
  set(item_indent "")   # where the lines of the current list item go on
  set(in_section FALSE)
  set(after_heading FALSE)  # nothing yet under the last ### heading
  set(line_number 0)
  set(text "${markdown}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()

  # One pass more than there are lines: the last closes the last release.
  set(done FALSE)
  while(NOT done)
    if(text STREQUAL "")
      set(done TRUE)
      set(line "## end")
    else()
      string(FIND "${text}" "\n" end)
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR rest "${end} + 1")
      string(SUBSTRING "${text}" ${rest} -1 text)
      math(EXPR line_number "${line_number} + 1")
      string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")
    endif()

    if(line MATCHES "^[ \t]*<!--.*-->$")
      # A note to the changelog's writers, a line of its own: no change to tell.
    elseif(line MATCHES "^## ")
      # A release begins: the one before it, if any, is complete.
      if(NOT version STREQUAL "")
        string(REGEX REPLACE "^\n+" "" body "${body}")
        string(REGEX REPLACE "\n+$" "" body "${body}")
        if(body STREQUAL "")
          set(${out} "" PARENT_SCOPE)
          set(${error} "release ${version} lists no change" PARENT_SCOPE)
          return()
        endif()
        if(NOT result STREQUAL "")
          string(APPEND result "\n")
        endif()
        string(APPEND result "${package} (${version}) unstable; urgency=medium\n\n${body}\n\n"
                             " -- ${maintainer}  ${trailer}\n")
      endif()
      if(done)
        break()
      endif()
      set(pattern "^## ([0-9][0-9A-Za-z.+~]*) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) ([0-9][0-9]):([0-9][0-9]) UTC$")
      if(NOT line MATCHES "${pattern}")
        set(${out} "" PARENT_SCOPE)
        set(${error} "line ${line_number}: '${line}' is not a release heading (${heading_form})"
            PARENT_SCOPE)
        return()
      endif()
      set(next_version "${CMAKE_MATCH_1}")
      set(year "${CMAKE_MATCH_2}")
      set(month_text "${CMAKE_MATCH_3}")
      set(day_text "${CMAKE_MATCH_4}")
      set(hour "${CMAKE_MATCH_5}")
      set(minute "${CMAKE_MATCH_6}")
      # The month and day without their leading zeros, as plain numbers.
      math(EXPR month "1${month_text} - 100")
      math(EXPR day "1${day_text} - 100")
      set(bad_moment FALSE)
      if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR hour GREATER 23 OR minute GREATER 59)
        set(bad_moment TRUE)
      else()
        _debian_changelog_month_days(${year} ${month} month_days)
        if(day GREATER month_days)
          set(bad_moment TRUE)
        endif()
      endif()
      if(bad_moment)
        set(${out} "" PARENT_SCOPE)
        set(${error} "line ${line_number}: '${line}' names no moment that exists" PARENT_SCOPE)
        return()
      endif()
      set(next_moment "${year}${month_text}${day_text}${hour}${minute}")
      if(NOT moment STREQUAL "" AND NOT next_moment STRLESS moment)
        set(${out} "" PARENT_SCOPE)
        set(${error} "line ${line_number}: release ${next_version} is not older than release ${version} above it: releases go newest first"
            PARENT_SCOPE)
        return()
      endif()
      _debian_changelog_weekday(${year} ${month} ${day} weekday)
      list(GET weekdays ${weekday} weekday_name)
      math(EXPR month_index "${month} - 1")
      list(GET months ${month_index} month_name)
      set(trailer "${weekday_name}, ${day} ${month_name} ${year} ${hour}:${minute}:00 +0000")
      set(version "${next_version}")
      set(moment "${next_moment}")
      set(body "")
      set(item_indent "")
      set(in_section FALSE)
      set(after_heading FALSE)
    elseif(version STREQUAL "")
      # Above the first release: the title and any introduction.
    elseif(line STREQUAL "")
      # One blank line at most, and none between a heading and its list.
      if(NOT after_heading AND NOT body MATCHES "\n\n$")
        string(APPEND body "\n")
      endif()
      set(item_indent "")
    elseif(line MATCHES "^### +(.*)$")
      string(APPEND body "  * ${CMAKE_MATCH_1}:\n")
      set(in_section TRUE)
      set(after_heading TRUE)
      set(item_indent "")
    elseif(line MATCHES "^[-*] +(.*)$")
      set(after_heading FALSE)
      if(in_section)
        string(APPEND body "    - ${CMAKE_MATCH_1}\n")
        set(item_indent "      ")
      else()
        string(APPEND body "  * ${CMAKE_MATCH_1}\n")
        set(item_indent "    ")
      endif()
    elseif(line MATCHES "^[ \t]+(.*)$" AND NOT item_indent STREQUAL "")
      string(APPEND body "${item_indent}${CMAKE_MATCH_1}\n")
    else()
      set(after_heading FALSE)
      string(REGEX REPLACE "^[ \t]+" "" line "${line}")
      string(APPEND body "  ${line}\n")
    endif()
  endwhile()

  if(result STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    set(${error} "no release heading (${heading_form}) found" PARENT_SCOPE)
    return()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
  set(${error} "" PARENT_SCOPE)
endfunction()

cmake_policy(POP)
