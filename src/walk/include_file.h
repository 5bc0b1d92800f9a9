#pragma once

#include <cstddef>

#include "identity/content_digest.h"
#include "markup/file_bytes.h"

// Includes up to this size are read whole, with one read, and reach the page with one write;
// larger ones are copied a piece of this size at a time, so that memory stays small whatever
// their size. At this size the cost of each call is small beside that of its bytes.
constexpr std::size_t LargestWholeInclude = std::size_t{1} << 20;

// Copies what is left of `file`, opened by the name `name`, into the page being built, to its
// end; false when it cannot be read whole. When that shows only after part of it reached the
// page, the page is marked as failed, as it is then not what was asked. Once the page fails
// (none is being built, or the disk is full), the rest is not read: none of it could reach
// the page. A page written as it goes cannot be read whole past a piece, as it would grow by
// each piece copied into it; a smaller one is read whole before any of it is written.
// A file read whole is kept for later includes of `name` when `keep` says it may be, and it
// stood still while it was read (see include_cache.h). What is read is digested into `digest`
// when it is not null.
bool CopyToPage(InputFile& file, const char* name, bool keep = false,
                ContentHasher* digest = nullptr);
