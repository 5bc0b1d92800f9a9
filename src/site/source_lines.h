#pragma once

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

// Forgets what was counted, at the start of a build, as the files may have changed since.
void ForgetSourceLines();
