#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Lines and columns of places in the markup files, found only when a problem is told there:
// the reader keeps where each node begins as an offset, and the lines are counted from the
// file itself, which is read again for it, so that reading a file as it is built costs no
// pass over it to count its lines.

// The line (from 1, a line feed ending a line, so that CR LF is one line end) and the column
// (in bytes, from 1) of `offset` in the file `name`, read as `size` bytes. False when the file
// cannot be read again, or no longer has that size: it changed since, and the place would be
// another.
bool LineAndColumn(const std::string& name, std::uint64_t size, std::uint64_t offset,
                   long long& line, long long& column);

// A piece of one line of a markup file, shown beside a problem told there.
struct LineExcerpt {
  // The line's bytes around the place, without its line end (nor the CR of a CR LF).
  std::string Text;
  // The column of Text's first byte, from 1; 0 when no line was read.
  long long Column = 0;
  // Whether the line goes on past Text.
  bool GoesOn = false;
};

// At most this many bytes of a line are kept, never a partial UTF-8 sequence at either end,
// so that a file of one long line (markup written by a program) costs no more than a short
// one to show; the column's byte is always among them.
constexpr std::size_t ExcerptBytes = 200;

// The piece of line `line` of the file `name` around `column`, found from what was counted
// in it before, when anything was. False when the file cannot be read again, ends before that
// line, or no longer has the size it was counted at.
bool ExcerptOfLine(const std::string& name, long long line, long long column,
                   LineExcerpt& excerpt);

// Forgets what was counted, at the start of a build, as the files may have changed since.
void ForgetSourceLines();
