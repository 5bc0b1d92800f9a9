#pragma once

#include <string>
#include <vector>

#include "console/source_lines.h"

// The located lines that a build tells on standard error, read back from the lines as
// printed, for a server that shows them in its pages as the terminal shows them, each beside
// the line of its file that it points at.

// One located line: "FILE:LINE:COLUMN: KIND: MESSAGE", and the hint below it.
struct LocatedLine {
  // The file as the line names it ("pagebuilder" for a problem of no file), and the line and
  // column there; 0 and 0 when it names no place in the file.
  std::string File;
  long long Line = 0;
  long long Column = 0;
  // "error" or "warning".
  std::string Kind;
  std::string Message;
  // The hint's words, after "  hint: "; empty when there is none.
  std::string Hint;
  // The line of the file around the column, as the file stood when the line was told; its
  // Column is 0 when it could not be read.
  LineExcerpt Source;
};

// Adds to `into` each located line of `lines` (whole lines as the console prints them to
// standard error, each ending in a line feed), with the hint that follows it, and the line of
// its file that it points at.
void AddLocatedLines(const std::string& lines, std::vector<LocatedLine>& into);
