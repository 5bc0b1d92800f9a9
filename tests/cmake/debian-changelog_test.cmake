# Run as: cmake -DSOURCE_DIR=<checkout> -DVERSION=<project version> -P debian-changelog_test.cmake
# Each case turns a Markdown text into a Debian changelog and compares the result, or the
# error, with the expected text exactly; every case that differs is reported.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/debian-changelog.cmake)

set(maintainer "A Maintainer <a@example.org>")

# Converts MARKDOWN and checks the changelog against EXPECTED and the error against PROBLEM.
function(expect name markdown expected problem)
  debian_changelog("${markdown}" pkg "${maintainer}" changelog error)
  if(NOT "${changelog}" STREQUAL "${expected}" OR NOT "${error}" STREQUAL "${problem}")
    message(SEND_ERROR "${name}:\n--- expected (error '${problem}'):\n${expected}\n"
                       "--- got (error '${error}'):\n${changelog}")
  endif()
endfunction()

# --- What the layout becomes ---

expect("releases with kinds of change, newest first" [=[
# Changelog

Introductory words, left out.

## 0.2.0 - 2026-12-22 10:45 UTC

### Added

- First item, whose text
  goes on here.
- Second item.

### Fixed

- Third item.

## 0.1.0 - 2026-12-22 07:09 UTC

The first release.

- An item outside any kind,
  and its further line.
]=] [=[
pkg (0.2.0) unstable; urgency=medium

  * Added:
    - First item, whose text
      goes on here.
    - Second item.

  * Fixed:
    - Third item.

 -- A Maintainer <a@example.org>  Tue, 22 Dec 2026 10:45:00 +0000

pkg (0.1.0) unstable; urgency=medium

  The first release.

  * An item outside any kind,
    and its further line.

 -- A Maintainer <a@example.org>  Tue, 22 Dec 2026 07:09:00 +0000
]=] "")

# Semicolons and brackets mean something to CMake's lists; none of them may get lost.
expect("list and bracket characters kept" [=[
## 1.0 - 2024-01-01 00:00 UTC
- a; b [c] d; [e
- f]; g
]=] [=[
pkg (1.0) unstable; urgency=medium

  * a; b [c] d; [e
  * f]; g

 -- A Maintainer <a@example.org>  Mon, 1 Jan 2024 00:00:00 +0000
]=] "")

expect("runs of blank lines, trailing blanks and no final line feed"
       "## 1.0 - 2024-01-01 00:00 UTC\n\n\n- a  \n\n\n\n- b\n\n\n" [=[
pkg (1.0) unstable; urgency=medium

  * a

  * b

 -- A Maintainer <a@example.org>  Mon, 1 Jan 2024 00:00:00 +0000
]=] "")

expect("CR LF line ends read as LF"
       "## 1.0 - 2024-01-01 00:00 UTC\r\n\r\n### Added\r\n- a\r\n  b\r\n" [=[
pkg (1.0) unstable; urgency=medium

  * Added:
    - a
      b

 -- A Maintainer <a@example.org>  Mon, 1 Jan 2024 00:00:00 +0000
]=] "")

expect("an indented line after a blank one is a paragraph of its own"
       "## 1.0 - 2024-01-01 00:00 UTC\n- a\n\n  b\n" [=[
pkg (1.0) unstable; urgency=medium

  * a

  b

 -- A Maintainer <a@example.org>  Mon, 1 Jan 2024 00:00:00 +0000
]=] "")

# A note to the changelog's writers, such as where the next changes go, is no change.
expect("a comment on a line of its own is left out" [=[
## 1.0 - 2024-01-01 00:00 UTC

<!-- The next changes go at the top of each list. -->

### Added

- a <!-- within a line, kept -->
  <!-- a line of its own in an item -->
  b
]=] [=[
pkg (1.0) unstable; urgency=medium

  * Added:
    - a <!-- within a line, kept -->
      b

 -- A Maintainer <a@example.org>  Mon, 1 Jan 2024 00:00:00 +0000
]=] "")
expect("a release of comments alone" "## 1.0 - 2024-01-01 00:00 UTC\n<!-- none yet -->\n" ""
       "release 1.0 lists no change")

# --- Dates: the day of the week, leap years, the day without its leading zero ---

set(dates
    "2000-02-29|Tue, 29 Feb 2000"  # a leap year of 400
    "1900-03-01|Thu, 1 Mar 1900"   # no leap year, being of 100
    "2100-03-01|Mon, 1 Mar 2100"
    "2023-02-28|Tue, 28 Feb 2023"
    "2023-03-01|Wed, 1 Mar 2023"
    "1999-12-31|Fri, 31 Dec 1999"
    "1970-01-01|Thu, 1 Jan 1970"
    "2026-12-22|Tue, 22 Dec 2026")
foreach(date_case IN LISTS dates)
  string(REPLACE "|" ";" date_case "${date_case}")
  list(GET date_case 0 date)
  list(GET date_case 1 debian_date)
  expect("the date ${date}" "## 1.0 - ${date} 23:59 UTC\n- a\n"
         "pkg (1.0) unstable; urgency=medium\n\n  * a\n\n -- ${maintainer}  ${debian_date} 23:59:00 +0000\n"
         "")
endforeach()

# --- What cannot be read ---

set(form "(## VERSION - YYYY-MM-DD HH:MM UTC)")
set(bad_headings
    "## 0.2.0 (2026-12-22)"
    "## 0.2.0 - 2026-12-22"
    "## 0.2.0 - 2026-12-22 10:45"
    "## v0.2.0 - 2026-12-22 10:45 UTC"
    "## 0.2.0 - 2026-12-22 10:45 UTC extra")
foreach(heading IN LISTS bad_headings)
  expect("the heading '${heading}'" "# Changelog\n\n${heading}\n- a\n" ""
         "line 3: '${heading}' is not a release heading ${form}")
endforeach()

set(no_such_moments
    "2026-02-29 00:00"  # not a leap year
    "2100-02-29 00:00"  # not a leap year, being of 100
    "2026-04-31 00:00"
    "2026-13-01 00:00"
    "2026-00-10 00:00"
    "2026-01-00 00:00"
    "2026-01-01 24:00"
    "2026-01-01 12:60")
foreach(moment IN LISTS no_such_moments)
  expect("the moment ${moment}" "## 1.0 - ${moment} UTC\n- a\n" ""
         "line 1: '## 1.0 - ${moment} UTC' names no moment that exists")
endforeach()

expect("an older release above a newer one"
       "## 0.1.0 - 2026-12-21 10:00 UTC\n- a\n\n## 0.2.0 - 2026-12-22 10:00 UTC\n- b\n" ""
       "line 4: release 0.2.0 is not older than release 0.1.0 above it: releases go newest first")
expect("two releases at one moment"
       "## 0.2.0 - 2026-12-22 10:00 UTC\n- a\n## 0.1.0 - 2026-12-22 10:00 UTC\n- b\n" ""
       "line 3: release 0.1.0 is not older than release 0.2.0 above it: releases go newest first")
expect("a release with nothing under it"
       "## 0.2.0 - 2026-12-22 10:00 UTC\n\n\n## 0.1.0 - 2026-12-21 10:00 UTC\n- b\n" ""
       "release 0.2.0 lists no change")
expect("the last release with nothing under it" "## 0.1.0 - 2026-12-21 10:00 UTC\n" ""
       "release 0.1.0 lists no change")
expect("no release at all" "# Changelog\n\nNothing yet.\n" ""
       "no release heading ${form} found")
expect("an empty text" "" "" "no release heading ${form} found")

# --- The project's own CHANGELOG.md, as the .deb will carry it ---

file(READ "${SOURCE_DIR}/CHANGELOG.md" markdown)
debian_changelog("${markdown}" pagebuilder "${maintainer}" changelog error)
if(NOT error STREQUAL "")
  message(SEND_ERROR "CHANGELOG.md: ${error}")
elseif(NOT changelog MATCHES "^pagebuilder \\(${VERSION}\\) ")
  string(REGEX MATCH "^[^\n]*" first "${changelog}")
  message(SEND_ERROR "CHANGELOG.md's newest release ('${first}') is not ${VERSION}, "
                     "the version that CMakeLists.txt gives")
else()
  # Debian asks for changelog lines of less than 80 characters.
  string(REPEAT "[^\n]" 80 too_long)
  if(changelog MATCHES "[^\n]*${too_long}[^\n]*")
    message(SEND_ERROR "CHANGELOG.md makes a changelog line too long for Debian:\n${CMAKE_MATCH_0}")
  endif()
endif()
