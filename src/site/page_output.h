#pragma once

#include <cstddef>

// Writing into CurOut, the page being built. Directives write many short texts; handing each
// to the stream costs more than copying it, so they gather in a small buffer first and reach
// the stream a buffer at a time. What the stream does not take marks it as failed, as its own
// write would. Whatever changes or closes CurOut first hands it what is gathered (FlushPage).

// Writes `length` bytes into the page, gathered with the texts before them.
void WriteToPage(const char* bytes, std::size_t length);

// Writes `length` bytes into the page after what is gathered, with one call on the stream
// (unless the bytes are more than one call of the C library can take).
void WriteBlockToPage(const char* bytes, std::size_t length);

// Hands what is gathered to CurOut.
void FlushPage();
