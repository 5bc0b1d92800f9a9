#pragma once

#include <cstddef>
#include <string>

#include "identity/content_digest.h"
#include "system/file_status.h"

// Included files kept for the rest of the run, so that a file included by every page is read
// once. What is kept for a name is served only while a look at the name tells the same file,
// size and times (of last writing and of last status change) as the look at the file it was
// read from. A write must change what the look tells, so a file written or changed in the last
// few seconds is not kept (a write within the same tick of a coarse clock would leave both
// times as they were), and a file this run writes as a page loses what is kept for it.

// Files larger than this are read each time: a usual include is a header or a footer.
constexpr std::size_t MaxKeptIncludeSize = std::size_t{1} << 20;
// All kept files together hold at most this much, so that memory stays flat.
constexpr std::size_t MaxKeptIncludesSize = std::size_t{64} << 20;

// Whether a file that a look found as `look` may be kept, as far as the look tells.
bool MayKeepInclude(const FileStatus& look);

// The bytes kept for `name`, while `look`, a look at the name now, tells the same as the look
// they were read after; null otherwise. Their digest into `content` when it is not null,
// worked out once for the bytes kept.
const std::string* KeptInclude(const char* name, const FileStatus& look,
                               ContentDigest* content = nullptr);

// Keeps `size` bytes read from `name`, as the file `read` told it was while it was read
// open, when it may be kept. Returns whether it was.
bool KeepInclude(const char* name, const FileStatus& read, const char* bytes, std::size_t size);

// The page about to be written to `name` may change what is kept for it: it goes.
void ForgetInclude(const char* name);

// Forgets every file kept, at the start of a build.
void ForgetAllIncludes();
