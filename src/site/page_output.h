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

// Where unchanged pages are kept (--keep-unchanged), a page's bytes gather whole, up to this
// many, and reach its file only when the page ends, so that a file that holds them already is
// left alone. A larger page is written as it goes, as without the option.
constexpr std::size_t LargestWholePage = std::size_t{64} << 20;

// Whether a page whose file already holds exactly its bytes leaves the file alone, its time
// kept; otherwise every page's file is created or emptied when the page begins.
void KeepUnchangedPages(bool keep);

// Begins the page written into the file `path`: CurOut is opened on it, created or emptied,
// or, where unchanged pages are kept, the page's bytes gather until it ends. The page being
// built, if any, is set aside with its stream and what it gathered, and is handed back by
// EndPage. A page that is not to be written (`write` false) is built into nothing. Returns
// false when the file could not be opened.
bool BeginPage(const char* path, bool write);

// Ends the page begun last and hands back the one around it. True when the page's file holds
// what the page wrote: written whole, or holding it already.
bool EndPage();

// Writes `length` bytes into the page, gathered with the texts before them.
void WriteToPage(const char* bytes, std::size_t length);

// Writes `length` bytes into the page after what is gathered, with one call on the stream
// (unless the bytes are more than one call of the C library can take).
void WriteBlockToPage(const char* bytes, std::size_t length);

// Hands what is gathered to CurOut.
void FlushPage();
