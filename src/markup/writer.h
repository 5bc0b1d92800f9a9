#pragma once

#include <cstddef>
#include <iosfwd>

// Writes `count` tab characters.
void Tab(std::ostream& out, int count);

// Writes `value` between double quotes, escaped so the reader gives it back.
void ProperOutput(std::ostream& out, const char* value);

// Writes the escaped form of the `length` characters of `value`, in pieces of at most
// `pieceSize` characters (2 or more, the size of an escape): for a value whose escaped form
// is longer than a Str holds.
void WriteEscaped(std::ostream& out, const char* value, std::size_t length,
                  std::size_t pieceSize);
