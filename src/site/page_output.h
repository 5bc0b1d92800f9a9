#pragma once

#include <cstddef>

// Writes `length` bytes into CurOut, the page being built, straight into its stream buffer:
// the formatted-output machinery of the stream, run for every directive, would cost more
// than the copy. One call on the stream, unless the bytes are more than one call of the C
// library can take. What the stream does not take marks it as failed, as its own write would.
void WriteToPage(const char* bytes, std::size_t length);
