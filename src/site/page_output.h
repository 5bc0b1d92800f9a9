#pragma once

#include <cstddef>

// Writing into CurOut, the page being built. Directives write many short texts; handing each
// to the stream costs more than copying it, so they gather in a small buffer first and reach
// the stream a buffer at a time. What the stream does not take marks it as failed, as its own
// write would. Whatever changes or closes CurOut first hands it what is gathered (FlushPage).

// Texts gathered for CurOut: as much as a usual page, so that such a page reaches the stream
// in one piece, and its file in one write (the stream writes a piece of a kilobyte or more
// straight to the file). A text too large for what is left goes to the stream on its own.
constexpr std::size_t GatheredPageBytes = std::size_t{1} << 16;

// Writes `length` bytes into the page, gathered with the texts before them.
void WriteToPage(const char* bytes, std::size_t length);

// Writes `length` bytes into the page after what is gathered, with one call on the stream
// (unless the bytes are more than one call of the C library can take).
void WriteBlockToPage(const char* bytes, std::size_t length);

// Hands what is gathered to CurOut.
void FlushPage();
