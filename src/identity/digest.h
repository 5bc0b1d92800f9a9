#pragma once

#include <cstddef>
#include <cstdint>

// A digest of a file's bytes, to tell later whether the file still holds what was written:
// 64-bit FNV-1a, with the count of bytes beside it. Not proof against anyone who means to
// forge it; it tells a file someone changed from one left alone.
struct Digest {
  std::uint64_t Value = 14695981039346656037ULL;
  std::uint64_t Size = 0;
};

// Adds `length` bytes as a file holds them.
void DigestBytes(Digest& digest, const char* bytes, std::size_t length);

// Adds `length` bytes of a page as its file, a text stream, stores them: on Windows, a line
// feed as CR LF.
void DigestPageBytes(Digest& digest, const char* bytes, std::size_t length);

// Whether two digests are of the same bytes.
inline bool SameDigest(const Digest& a, const Digest& b) {
  return a.Value == b.Value && a.Size == b.Size;
}
